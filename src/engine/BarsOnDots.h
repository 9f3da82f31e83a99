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

// The dots a run's pages are made for: a barcode must fit them with one whole
// dot per module. A raster output (PNG, a printer, a receipt printer) draws
// its bars on them; a vector one (PDF, HTML) draws them filling the field and
// names the dots of the printers it will meet.
struct OutputDots {
  double Dpi = 600;
  bool Raster = false;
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
// included, fit its field. A field too small for one dot per module gets its
// bars as laid, edges rounded to whole dots: nothing goes outside it (the
// layout warns of such a field at its output's resolution). The symbol is placed in the
// field as its grid says (a matrix centred both ways, square modules). A
// wide element of 2.5 modules takes 2.5 times the dots, rounded up. Bars of a
// linear symbol keep their laid-out heights, edges rounded to whole dots.
// An item without a grid gives its bars' edges rounded to whole dots.
BarsInDots PlaceBarsOnDots(const BarsItem& item, const DotGrid& grid);

// The dots per module PlaceBarsOnDots gives the item on that grid; 0 when one
// dot per module does not fit its field, or the item has no grid. symbolDots,
// when given, gets the dots across the symbol then takes, quiet zones
// included (at one dot per module when none fits).
int DotsPerModuleOn(const BarsItem& item, const DotGrid& grid, int64_t* symbolDots = nullptr);

// For a vector output that a known device will rasterise (a PDF for a
// printer): every barcode of the page is placed on that device's dots, in
// millimetres, its texts moved with it, and keeps no grid.
void PutBarsOnDots(Page& page, const DotGrid& grid);

}  // namespace kolvex
