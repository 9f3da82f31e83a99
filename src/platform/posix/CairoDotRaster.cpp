#include "platform/posix/CairoDotRaster.h"

#include <algorithm>
#include <cmath>

#include "engine/KolvexError.h"
#include "engine/Units.h"

namespace kolvex {
namespace {

// Rows drawn at a time: a roll of any length takes the memory of one strip.
constexpr int kStripRows = 1024;

}  // namespace

CairoDotRaster::CairoDotRaster(PangoTextMetrics& fonts, const DocumentTotals& totals, int dpi)
    : painter_(fonts, totals, {static_cast<double>(dpi), true}), scale_(dpi / kMMPerInch) {}

int CairoDotRaster::StripRows() const { return kStripRows; }

bool CairoDotRaster::DrawRows(const Page& page, const ThermalHead& head, int top, int count,
                              uint8_t* rows, int rowBytes) {
  // The whole width of the page is drawn, as its PNG is, so that ink beyond
  // the head's dots is seen and reported; dots past the paper stay white.
  const int width = static_cast<int>(std::ceil(page.WidthMM * scale_));
  if (!surface_ || width != surfaceWidth_) {
    surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, kStripRows));
    CheckCairoStatus(cairo_surface_status(surface_.get()), "ESC/POS");
    surfaceWidth_ = width;
  }
  if (&page != page_ || top == 0) {
    page_ = &page;
    strips_.emplace(page);
  }
  {
    CairoPtr cr(cairo_create(surface_.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_translate(cr.get(), 0, -top);
    cairo_scale(cr.get(), scale_, scale_);
    painter_.Paint(cr.get(), page, strips_->Items(top / scale_, (top + count) / scale_));
    CheckCairoStatus(cairo_status(cr.get()), "ESC/POS");
  }
  cairo_surface_flush(surface_.get());
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  bool cut = false;
  for (int y = 0; y < count; ++y)
    cut |=
        PackDots(reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride),
                 width, head.OriginDots, head.Dots, rows + static_cast<std::size_t>(y) * rowBytes);
  return cut;
}

}  // namespace kolvex
