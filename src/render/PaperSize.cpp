#include "render/PaperSize.h"

#include <string>

#include "engine/KolvexError.h"
#include "engine/Units.h"

namespace kolvex {

bool PaperSizeFits(double widthMM, double lengthMM) {
  // Sheets up to 200 inches a side; a continuous roll may run to a kilometre.
  constexpr double kMaxPaperMM = 200 * kMMPerInch;
  constexpr double kMaxRollMM = 1e6;
  auto fits = [](double mm, double max) { return mm > 0 && mm <= max; };  // false for NaN too
  return fits(widthMM, kMaxPaperMM) && fits(lengthMM, kMaxRollMM);
}

void CheckPaperSize(const Page& page) {
  if (!PaperSizeFits(page.WidthMM, page.LengthMM))
    throw KolvexError("ERROR: Tamano de pagina no valido (" + std::to_string(page.WidthMM) + " x " +
                      std::to_string(page.LengthMM) + " mm)");
}

}  // namespace kolvex
