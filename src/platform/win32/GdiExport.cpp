/*
 * Turns laid-out pages into a file of the format that a short string names. ExportReportWithGdi
 * checks the format, runs the report and hands its pages to WritePagesWithGdi, which picks the
 * writer; pages that are already laid out can go straight to the latter. From a report run, PDF
 * alone skips that step and takes its pages during the layout. The metrics that measured the text
 * are passed on to the GDI and PDF writers, so lines keep their measured length.
 */
#include "platform/win32/GdiExport.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "engine/KolvexError.h"
#include "engine/Layout.h"
#include "engine/QuickRep.h"
#include "engine/SavedReport.h"
#include "engine/TextEncoding.h"
#include "engine/Units.h"
#include "platform/win32/DrawablePicture.h"
#include "platform/win32/GdiDotRaster.h"
#include "platform/win32/GdiPdfPlatform.h"
#include "platform/win32/GdiPngExport.h"
#include "platform/win32/GdiTextMetrics.h"
#include "render/EscPosExport.h"
#include "render/HtmlExport.h"
#include "render/PdfDocument.h"
#include "render/XlsxWorkbookWriter.h"

namespace kolvex {
namespace {

// A metafile in an HTML page is at most this many pixels a side.
constexpr double kMaxMetafileSide = 4096;

// Browsers show no metafiles: they go in as PNG, drawn as GDI plays them.
std::vector<uint8_t> MetafileToPng(const std::shared_ptr<const TPicture>& picture, double widthMM,
                                   double heightMM) {
  const auto drawable = DrawablePicture::Decode(*picture);
  const double scale = kHtmlMetafileDpi / kMMPerInch;
  auto side = [scale](double mm) {
    // Rounded up, then held between 1 and the limit: at 4 pixels per mm, 10.1 mm gives 41 pixels,
    // 0 mm gives 1 and 2000 mm gives 4096.
    return static_cast<int>(std::clamp(std::ceil(mm * scale), 1.0, kMaxMetafileSide));
  };
  const int width = side(widthMM), height = side(heightMM);
  return DrawToPng(width, height, kHtmlMetafileDpi, [&](HDC dc) {
    drawable->Draw(dc, RECT{0, 0, width, height});
  });
}

}  // namespace

// Names match exactly, so "PDF" is refused. WritePagesWithGdi takes whatever passes here and has
// no branch of its own as png, so a name added here needs a branch there.
void CheckGdiExportFormat(const std::string& kind) {
  if (kind == "kvx" || kind == "html" || kind == "png" || kind == "pdf" || kind == "xlsx" ||
      kind == "escpos")
    return;
  throw KolvexError("ERROR: Formato de exportacion desconocido: " + kind);
}

int WritePagesWithGdi(const std::string& kind, const std::vector<Page>& pages,
                      const DocumentTotals& totals, GdiTextMetrics& metrics,
                      const std::string& path, const std::string& titleUtf8,
                      const ThermalHead& head, double pngDpi) {
  CheckGdiExportFormat(kind);
  if (kind == "escpos") {
    GdiDotRaster raster(metrics, totals, head.Dpi);
    return ExportEscPos(pages, head, raster, path);
  }
  if (kind == "kvx") {
    // SaveReport's result is not used, so the count comes from the vector.
    SaveReport(pages, totals, path);
    return static_cast<int>(pages.size());
  }
  if (kind == "html") {
    HtmlOptions options;
    options.TitleUtf8 = titleUtf8;
    options.MetafileToPng = MetafileToPng;
    return ExportHtml(pages, totals, path, options);
  }
  if (kind == "xlsx") return ExportXlsxWorkbook(pages, totals, path, titleUtf8);
  if (kind == "pdf") {
    GdiPdfPlatform platform(metrics);
    return WritePdfDocument(pages, totals, platform, path, titleUtf8);
  }
  // Only png can get this far, and it alone uses pngDpi.
  return ExportPngWithGdi(pages, totals, metrics, path, pngDpi);
}

int ExportReportWithGdi(TQuickRep& report, const std::string& path, const std::string& kind,
                        const ThermalHead& head, double pngDpi) {
  CheckGdiExportFormat(kind);  // before the run: nothing is run for a format that cannot be written
  GdiTextMetrics metrics;
  if (kind == "pdf") {
    // Each page written as the layout finishes it, and let go.
    GdiPdfPlatform platform(metrics);
    return WriteReportAsPdf(report, metrics, platform, path, ToUtf8(report.ReportTitle));
  }
  // The totals are returned only when the layout ends, so the pages wait in memory until then.
  std::vector<Page> pages;
  const DocumentTotals totals =
      LayOutReport(report, metrics, [&pages](Page&& page) { pages.push_back(std::move(page)); });
  return WritePagesWithGdi(kind, pages, totals, metrics, path, ToUtf8(report.ReportTitle), head,
                           pngDpi);
}

}  // namespace kolvex
