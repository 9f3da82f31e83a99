#pragma once
#include <cstdint>

namespace kolvex {

class PageSource;
class TQuickRep;

// Whether a print goes to the printer as ESC/POS raster instead of PDF:
// Auto sends it to printers without a driver (a raw queue, the generic
// text-only driver), Always to any printer, Never to none.
enum class ThermalUse : uint8_t { Auto, Always, Never };

constexpr int32_t kDefaultThermalDpi = 203;

// The receipt printer a report is drawn for (TERMICA, SetThermal): its head's
// resolution and the dots it prints across, 0 for the page's printable width.
struct ThermalPrinter {
  ThermalUse Use = ThermalUse::Auto;
  int32_t Dpi = kDefaultThermalDpi;
  int32_t Dots = 0;
};

constexpr int32_t kMinThermalDpi = 60, kMaxThermalDpi = 600;
constexpr int32_t kMaxThermalDots = 4096;

// A head placed on the page: dot 0 prints OriginDots page pixels (at Dpi)
// from the paper's left edge, where the report's left margin starts.
struct ThermalHead {
  int32_t Dpi = kDefaultThermalDpi;
  int32_t Dots = 576;
  int32_t OriginDots = 0;
};

// Throws KolvexError naming the value when the resolution or the dot width
// is outside what a head can be.
void CheckThermalPrinter(const ThermalPrinter& printer);

// The head for pages of that width and margins: the printer's dots, or the
// printable width rounded down to whole bytes of dots (8 to 4096). Throws KolvexError as
// CheckThermalPrinter does.
ThermalHead PlaceThermalHead(const ThermalPrinter& printer, double pageWidthMM, double leftMM,
                             double rightMM);

// The head a report's pages print on: its TERMICA values at its margins.
ThermalHead ThermalHeadOf(const TQuickRep& report);
// The head for pages laid out before (a saved report): the paper's whole width.
ThermalHead ThermalHeadOf(const PageSource& pages);

}  // namespace kolvex
