// Exports drawn by GDI with the texts GDI measured.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "engine/Units.h"
#include "platform/ExportBackend.h"
#include "platform/win32/DrawablePicture.h"
#include "platform/win32/GdiDotRaster.h"
#include "platform/win32/GdiPdfPlatform.h"
#include "platform/win32/GdiPngExport.h"
#include "platform/win32/GdiTextMetrics.h"
#include "render/HtmlExport.h"

namespace kolvex {
namespace {

// A metafile in an HTML page is at most this many pixels a side.
constexpr double kMaxMetafileSide = 4096;

// Browsers show no metafiles: they go in as PNG, drawn as GDI plays them.
std::vector<uint8_t> DrawMetafileToPng(const std::shared_ptr<const TPicture>& picture,
                                       double widthMM, double heightMM) {
  const auto drawable = DrawablePicture::Decode(*picture);
  const double scale = kHtmlMetafileDpi / kMMPerInch;
  auto side = [scale](double mm) {
    return static_cast<int>(std::clamp(std::ceil(mm * scale), 1.0, kMaxMetafileSide));
  };
  const int width = side(widthMM), height = side(heightMM);
  return DrawToPng(width, height, kHtmlMetafileDpi, [&](HDC dc) {
    drawable->Draw(dc, RECT{0, 0, width, height});
  });
}

class GdiExportBackend : public ExportBackend {
 public:
  TextMetrics& Metrics() override { return metrics_; }
  std::unique_ptr<PdfPlatform> PdfFonts() override {
    return std::make_unique<GdiPdfPlatform>(metrics_);
  }
  int WritePng(const ExportJob& job) override {
    return ExportPngWithGdi(job.Pages, job.Totals, metrics_, job.Path, job.PngDpi);
  }
  std::unique_ptr<DotRaster> Dots(const DocumentTotals& totals, int dpi) override {
    return std::make_unique<GdiDotRaster>(metrics_, totals, dpi);
  }
  std::vector<uint8_t> MetafileToPng(const std::shared_ptr<const TPicture>& picture, double widthMM,
                                     double heightMM) override {
    return DrawMetafileToPng(picture, widthMM, heightMM);
  }

 private:
  GdiTextMetrics metrics_;
};

}  // namespace

std::unique_ptr<ExportBackend> NewExportBackend() { return std::make_unique<GdiExportBackend>(); }

}  // namespace kolvex
