#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Page.h"
#include "engine/PageSource.h"
#include "engine/ThermalPrinter.h"

namespace kolvex {

// Draws a page's rows as a head's dots: one for each system's painter.
class DotRaster {
 public:
  virtual ~DotRaster() = default;
  // Rows [top, top + count) of the page as packed dots (PackDots), rowBytes
  // apart, count at most StripRows(). True when ink of those rows lay
  // outside the head's width and was cut.
  virtual bool DrawRows(const Page& page, const ThermalHead& head, int top, int count,
                        uint8_t* rows, int rowBytes) = 0;
  virtual int StripRows() const = 0;
};

// The page's length in the head's rows, as every raster of the page counts it.
int ThermalRows(const Page& page, int dpi);

// One row of 0x00RRGGBB pixels (cairo's RGB24, GDI's 32-bit DIB) as dots:
// pixel origin + i is dot i, black where its luminance is below half. Dots
// past the row are white. True when a dark pixel lies outside the dots.
bool PackDots(const uint32_t* pixels, int width, int origin, int dots, uint8_t* out);

// The ESC/POS stream of the pages (EscPosWriter), read one at a time: once
// for the size, once for the dots. `inkCut` is set when
// something drawn lay outside the head's width; `pageEnds`, when given,
// gets where each page's bytes end. Throws KolvexError for a head or page
// that cannot be printed.
std::string EscPosStream(const PageSource& pages, const ThermalHead& head, DotRaster& raster,
                         bool& inkCut, std::vector<std::size_t>* pageEnds = nullptr);

// EscPosStream, with a warning when ink was cut at the head's width.
std::string EscPosDocument(const PageSource& pages, const ThermalHead& head, DotRaster& raster,
                           std::vector<std::size_t>* pageEnds = nullptr);

}  // namespace kolvex
