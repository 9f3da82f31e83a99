#include "render/PaperSize.h"

#include <string>

#include "engine/KolvexError.h"
#include "engine/Units.h"

namespace kolvex {

void CheckPaperSize(const Page& page) {
  // Sheets up to 200 inches a side; a continuous roll may run to a kilometre.
  constexpr double kMaxPaperMM = 200 * kMMPerInch;
  constexpr double kMaxRollMM = 1e6;
  auto fits = [](double mm, double max) { return mm > 0 && mm <= max; };  // false for NaN too
  if (!fits(page.WidthMM, kMaxPaperMM) || !fits(page.LengthMM, kMaxRollMM))
    throw KolvexError("ERROR: Tamano de pagina no valido (" + std::to_string(page.WidthMM) + " x " +
                      std::to_string(page.LengthMM) + " mm)");
}

}  // namespace kolvex
