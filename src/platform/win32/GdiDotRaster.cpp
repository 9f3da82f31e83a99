#include "platform/win32/GdiDotRaster.h"

#include <cmath>

#include "engine/Units.h"
#include "platform/win32/GdiRaster.h"

namespace kolvex {
namespace {

// Rows drawn at a time: a roll of any length takes the memory of one strip.
constexpr int kStripRows = 1024;

}  // namespace

GdiDotRaster::GdiDotRaster(GdiTextMetrics& metrics, const DocumentTotals& totals, int dpi)
    : painter_(metrics, totals), scale_(dpi / kMMPerInch) {}

int GdiDotRaster::StripRows() const { return kStripRows; }

bool GdiDotRaster::DrawRows(const Page& page, const ThermalHead& head, int top, int count,
                            uint8_t* rows, int rowBytes) {
  if (&page != page_ || top == 0) {
    page_ = &page;
    strips_.emplace(page);
  }
  // The paper's whole width, as its PNG has it: ink beyond the head is seen.
  const int width = static_cast<int>(std::ceil(page.WidthMM * scale_));
  const std::vector<std::size_t>& items = strips_->Items(top / scale_, (top + count) / scale_);
  const GdiRaster raster(width, count, [&](HDC dc) {
    painter_.Paint(dc, page, GdiPageMapping{scale_, scale_, 0, -static_cast<double>(top)}, items);
  });
  bool cut = false;
  for (int y = 0; y < count; ++y)
    cut |= PackDots(
        reinterpret_cast<const uint32_t*>(raster.Rows() + static_cast<std::size_t>(y) * width * 4),
        width, head.OriginDots, head.Dots, rows + static_cast<std::size_t>(y) * rowBytes);
  return cut;
}

}  // namespace kolvex
