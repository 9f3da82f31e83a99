#pragma once
#include "engine/Page.h"

namespace kolvex {

// The most pixels a PNG page may have: as many as the dots of the 256 MB of
// raster a receipt printer's stream may carry (2^31). Drawing costs time by
// the pixel: this keeps one page to about a minute, not hours.
constexpr double kMaxPngPagePixels = 2147483648.0;

// Throws KolvexError, naming the pixels, when a page of that size at that
// resolution is more than a PNG page may be: 32767 pixels across (what cairo
// and GDI draw) or kMaxPngPagePixels in all. A length of 0 is a roll's, whose
// length the run makes: only its width is judged.
void CheckPngPageSize(double widthMM, double lengthMM, double dpi);
inline void CheckPngPageSize(const Page& page, double dpi) {
  CheckPngPageSize(page.WidthMM, page.LengthMM, dpi);
}

}  // namespace kolvex
