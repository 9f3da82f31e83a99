/*
 * Turns a page's paper size and margins into the rectangle it prints in.
 */
#include "engine/PrintableArea.h"

#include <algorithm>
#include <cmath>

#include "engine/QuickRep.h"

namespace kolvex {

PrintableArea PrintableAreaOf(const TQRPage& page) {
  auto margin = [](double m) { return std::isfinite(m) ? std::max(0.0, m) : 0.0; };
  PrintableArea area;
  area.PaperWidth = page.Width();
  area.PaperLength = page.Length();
  area.Left = margin(page.LeftMargin);
  area.Top = margin(page.TopMargin);
  // Paper 210 wide with margins 10 and -5 gives 200, the negative one counting as 0.
  area.Width = area.PaperWidth - area.Left - margin(page.RightMargin);
  area.BottomMargin = margin(page.BottomMargin);
  area.Continuous = page.PaperSize() == TQRPaperSize::Custom && area.PaperLength == 0;
  area.Height = area.Continuous ? 0 : area.PaperLength - area.Top - area.BottomMargin;
  // At least 1, since ColumnWidth divides by it.
  area.Columns = std::max(1, page.Columns());
  return area;
}

}  // namespace kolvex
