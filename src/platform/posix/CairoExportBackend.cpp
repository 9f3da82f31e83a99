// Exports laid out with text measured from the face files (pango only for
// what needs shaping), drawn by cairo and pango, which measure alike.
#include "platform/ExportBackend.h"
#include "platform/posix/CairoDotRaster.h"
#include "platform/posix/FontFileTextMetrics.h"
#include "platform/posix/FontconfigPdfPlatform.h"
#include "platform/posix/HtmlExportRaster.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PngExport.h"

namespace kolvex {
namespace {

class CairoExportBackend : public ExportBackend {
 public:
  TextMetrics& Metrics() override { return metrics_; }
  std::unique_ptr<PdfPlatform> PdfFonts() override {
    return std::make_unique<FontconfigPdfPlatform>(metrics_);
  }
  int WritePng(const ExportJob& job) override {
    return ExportPng(job.Pages, job.Totals, pango_, job.Path, job.PngDpi);
  }
  std::unique_ptr<DotRaster> Dots(const DocumentTotals& totals, int dpi) override {
    return std::make_unique<CairoDotRaster>(pango_, totals, dpi);
  }
  std::vector<uint8_t> MetafileToPng(const std::shared_ptr<const TPicture>& picture, double widthMM,
                                     double heightMM) override {
    return metafiles_(picture, widthMM, heightMM);
  }

 private:
  PangoTextMetrics pango_;  // loaded only when drawing, or measuring what needs shaping
  FontFileTextMetrics metrics_{pango_};
  HtmlPictureConverter metafiles_ = CairoMetafileConverter();
};

}  // namespace

std::unique_ptr<ExportBackend> NewExportBackend() { return std::make_unique<CairoExportBackend>(); }

}  // namespace kolvex
