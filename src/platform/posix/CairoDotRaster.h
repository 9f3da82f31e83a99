#pragma once
#include <memory>
#include <optional>

#include "engine/PageStrips.h"
#include "platform/posix/CairoPainter.h"
#include "platform/posix/CairoPtr.h"
#include "render/EscPosExport.h"

namespace kolvex {

class PangoTextMetrics;

// A page's dots drawn by the cairo painter exactly as the PNG writer draws
// its pixels at the head's resolution (snapped to pixels, on white), a strip
// at a time.
class CairoDotRaster : public DotRaster {
 public:
  // `fonts` must be the metrics that laid the pages out.
  CairoDotRaster(PangoTextMetrics& fonts, const DocumentTotals& totals, int dpi);

  bool DrawRows(const Page& page, const ThermalHead& head, int top, int count, uint8_t* rows,
                int rowBytes) override;
  int StripRows() const override;

 private:
  CairoPainter painter_;
  double scale_;
  const Page* page_ = nullptr;
  std::optional<PageStrips> strips_;
  CairoSurfacePtr surface_;
  int surfaceWidth_ = 0;
};

}  // namespace kolvex
