#pragma once
#include <cstdint>
#include <vector>

#include "engine/Page.h"

namespace kolvex {

// A device that draws whole dots (a raster, a screen at a zoom, a printer):
// a page point, in millimetres from the paper's top left, falls on dot
// mm * DotsPerMM + Offset along each axis.
struct DotGrid {
  double DotsPerMMX = 1, DotsPerMMY = 1;
  double OffsetX = 0, OffsetY = 0;

  static DotGrid AtDpi(double dpi);  // no offset, the same resolution both ways
};

// Dots from X to X + W and from Y to Y + H.
struct DotRect {
  int64_t X = 0, Y = 0, W = 0, H = 0;
};

struct BarsInDots {
  std::vector<DotRect> Bars;
  // Millimetres to add to the X of each of the item's texts, so that they
  // stay under the bars they belong to.
  std::vector<double> TextShifts;
  int DotsPerModule = 0;  // across; 0 when the item has no grid
};

// The rule barcode printers follow: every module of the symbol takes the same
// whole number of dots, the largest that lets the symbol, quiet zones
// included, fit its field, and at least one. The symbol is placed in the
// field as its grid says (a matrix centred both ways, square modules). A
// wide element of 2.5 modules takes 2.5 times the dots, rounded up. Bars of a
// linear symbol keep their laid-out heights, edges rounded to whole dots.
// An item without a grid gives its bars' edges rounded to whole dots.
BarsInDots PlaceBarsOnDots(const BarsItem& item, const DotGrid& grid);

// For a vector output that a known device will rasterise (a PDF for a
// printer): every barcode of the page is placed on that device's dots, in
// millimetres, its texts moved with it, and keeps no grid.
void PutBarsOnDots(Page& page, const DotGrid& grid);

}  // namespace kolvex
