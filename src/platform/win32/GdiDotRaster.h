#pragma once
#include <optional>

#include "engine/PageStrips.h"
#include "platform/win32/GdiPainter.h"
#include "render/EscPosExport.h"

namespace kolvex {

class GdiTextMetrics;

// A page's dots drawn by the GDI painter as the Windows PNG writer draws its
// pixels at the head's resolution, a strip at a time.
class GdiDotRaster : public DotRaster {
 public:
  // `metrics` must be the metrics that laid the pages out.
  GdiDotRaster(GdiTextMetrics& metrics, const DocumentTotals& totals, int dpi);

  bool DrawRows(const Page& page, const ThermalHead& head, int top, int count, uint8_t* rows,
                int rowBytes) override;
  int StripRows() const override;

 private:
  GdiPainter painter_;
  double scale_;
  const Page* page_ = nullptr;
  std::optional<PageStrips> strips_;
};

}  // namespace kolvex
