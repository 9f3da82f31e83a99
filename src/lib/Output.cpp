#include "lib/Output.h"

#include <vector>

#include "engine/KolvexError.h"
#include "engine/Layout.h"
#include "engine/TextEncoding.h"
#include "lib/ExportFormat.h"
#include "model/RepDef.h"
#include "render/EscPosExport.h"

#ifdef _WIN32
#include "platform/win32/GdiExport.h"
#include "platform/win32/GdiTextMetrics.h"
#else
#include "engine/SavedReport.h"
#include "platform/posix/CairoDotRaster.h"
#include "platform/posix/FontconfigPdfPlatform.h"
#include "platform/posix/HtmlExportRaster.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PdfExport.h"
#include "platform/posix/PngExport.h"
#include "render/PdfDocument.h"
#include "render/XlsxExport.h"
#endif

namespace kolvex {

#ifndef _WIN32
namespace {

// Pages measured with `metrics` (the layout's, or any for a saved report).
int WritePages(const ExportFormat& format, const std::vector<Page>& pages,
               const DocumentTotals& totals, PangoTextMetrics& metrics, const std::string& path,
               const std::string& title, const ThermalHead& head) {
  const std::string& kind = format.Kind;
  if (kind == "escpos") {
    CairoDotRaster raster(metrics, totals, head.Dpi);
    return ExportEscPos(pages, head, raster, path);
  }
  if (kind == "pdf") return ExportPdf(pages, totals, metrics, path, title);
  if (kind == "png") return ExportPng(pages, totals, metrics, path, format.PngDpi);
  if (kind == "xlsx") return ExportXlsx(pages, totals, path, title);
  if (kind == "kvx") {
    SaveReport(pages, totals, path);
    return static_cast<int>(pages.size());
  }
  return ExportHtml(pages, totals, path, HtmlOptions{title, CairoMetafileConverter()});
}

void CheckFormat(const std::string& kind) {
  if (kind != "pdf" && kind != "png" && kind != "html" && kind != "xlsx" && kind != "kvx" &&
      kind != "escpos")
    throw KolvexError("ERROR: Formato de exportacion desconocido: " + kind);
}

}  // namespace
#endif

int ExportReport(TQRep& report, const std::string& path, const std::string& format) {
  const ExportFormat asked = ReadExportFormat(path, format);
  const std::string& kind = asked.Kind;
  // Checked before the run: a printer that cannot be is not run for.
  const ThermalHead head = kind == "escpos" ? ThermalHeadOf(report) : ThermalHead{};
#ifdef _WIN32
  return ExportReportWithGdi(report, path, kind, head, asked.PngDpi);
#else
  CheckFormat(kind);
  // One measurer for the layout and the painter: text lands where it was placed.
  PangoTextMetrics metrics;
  if (kind == "pdf") {
    // Each page written as the layout finishes it, and let go.
    FontconfigPdfPlatform platform(metrics);
    return WriteReportAsPdf(report, metrics, platform, path, ToUtf8(report.ReportTitle));
  }
  std::vector<Page> pages;
  DocumentTotals totals =
      LayOutReport(report, metrics, [&pages](Page&& page) { pages.push_back(std::move(page)); });
  return WritePages(asked, pages, totals, metrics, path, ToUtf8(report.ReportTitle), head);
#endif
}

int ExportPages(const std::vector<Page>& pages, const DocumentTotals& totals,
                const std::string& path, const std::string& format,
                const std::string& reportTitle) {
  const ExportFormat asked = ReadExportFormat(path, format);
  const std::string& kind = asked.Kind;
  const ThermalHead head = kind == "escpos" ? ThermalHeadOf(pages) : ThermalHead{};
#ifdef _WIN32
  CheckGdiExportFormat(kind);
  GdiTextMetrics metrics;
  return WritePagesWithGdi(kind, pages, totals, metrics, path, ToUtf8(reportTitle), head,
                           asked.PngDpi);
#else
  CheckFormat(kind);
  PangoTextMetrics metrics;
  return WritePages(asked, pages, totals, metrics, path, ToUtf8(reportTitle), head);
#endif
}

}  // namespace kolvex
