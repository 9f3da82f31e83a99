/*
 * Checks thermal printer settings and places the print head on the page in dots. Both
 * ThermalHeadOf forms end in PlaceThermalHead, which validates before computing: a report brings
 * its own printer and margins, stored pages only a width and the default printer.
 */
#include "engine/ThermalPrinter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/KolvexError.h"
#include "engine/Page.h"
#include "engine/PageSource.h"
#include "engine/QuickRep.h"
#include "engine/Units.h"

namespace kolvex {

void CheckThermalPrinter(const ThermalPrinter& printer) {
  if (printer.Dpi < kMinThermalDpi || printer.Dpi > kMaxThermalDpi)
    throw KolvexError(
        "ERROR: Resolucion de impresora termica no valida: " + std::to_string(printer.Dpi) +
        " ppp (" + std::to_string(kMinThermalDpi) + " a " + std::to_string(kMaxThermalDpi) + ")");
  // Zero passes, because PlaceThermalHead takes it as a request to derive the width.
  if (printer.Dots < 0 || printer.Dots > kMaxThermalDots)
    throw KolvexError(
        "ERROR: Ancho de impresora termica no valido: " + std::to_string(printer.Dots) +
        " puntos (1 a " + std::to_string(kMaxThermalDots) + ")");
}

ThermalHead PlaceThermalHead(const ThermalPrinter& printer, double pageWidthMM, double leftMM,
                             double rightMM) {
  CheckThermalPrinter(printer);
  ThermalHead head;
  head.Dpi = printer.Dpi;
  const double dotsPerMM = head.Dpi / kMMPerInch;
  // The inner max keeps clamp's bounds in order when the page width is negative.
  const double left = std::clamp(leftMM, 0.0, std::max(pageWidthMM, 0.0));
  head.OriginDots = static_cast<int32_t>(std::lround(left * dotsPerMM));
  if (printer.Dots > 0) {
    head.Dots = printer.Dots;
  } else {
    const double printable = std::max(pageWidthMM - left - std::max(rightMM, 0.0), 0.0);
    const double dots = std::floor(printable * dotsPerMM + 1e-6);
    // An 80 mm page with 4 mm margins at 203 dpi has 575 whole dots, rounded down to 568. The 1e6
    // cap keeps the value within int32_t for the cast.
    head.Dots = std::clamp(static_cast<int32_t>(std::min(dots, 1e6)) / 8 * 8, 8, kMaxThermalDots);
  }
  return head;
}

ThermalHead ThermalHeadOf(const TQuickRep& report) {
  return PlaceThermalHead(report.Thermal, report.Page.Width(), report.Page.LeftMargin,
                          report.Page.RightMargin);
}

ThermalHead ThermalHeadOf(const PageSource& pages) {
  // Without pages the width is 0, which gives the smallest head, 8 dots.
  if (pages.Count() == 0) return PlaceThermalHead({}, 0, 0, 0);
  Page first;
  pages.Read(0, first);
  return PlaceThermalHead({}, first.WidthMM, 0, 0);
}

}  // namespace kolvex
