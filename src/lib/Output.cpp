#include "lib/Output.h"

#include <vector>

#include "engine/KolvexError.h"
#include "engine/Layout.h"
#include "engine/TextEncoding.h"
#include "model/RepDef.h"

#ifdef _WIN32
#include "render/GdiExport.h"
#else
#include "engine/SavedReport.h"
#include "platform/posix/PangoTextMetrics.h"
#include "render/HtmlExportRaster.h"
#include "render/PdfExport.h"
#include "render/PngExport.h"
#include "render/XlsxExport.h"
#endif

namespace kolvex {
namespace {

std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The format asked for, or the path's extension when none is.
std::string ExportFormat(const std::string& path, const std::string& format) {
  if (!format.empty()) return Lowered(format);
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    throw KolvexError("ERROR: Falta el formato de exportacion de " + path);
  return Lowered(path.substr(dot + 1));
}

}  // namespace

int ExportReport(TQRep& report, const std::string& path, const std::string& format) {
  const std::string kind = ExportFormat(path, format);
#ifdef _WIN32
  return ExportReportWithGdi(report, path, kind);
#else
  if (kind != "pdf" && kind != "png" && kind != "html" && kind != "xlsx" && kind != "kvx")
    throw KolvexError("ERROR: Formato de exportacion desconocido: " + kind);
  // One measurer for the layout and the painter: text lands where it was placed.
  PangoTextMetrics metrics;
  std::vector<Page> pages;
  DocumentTotals totals =
      LayOutReport(report, metrics, [&pages](Page&& page) { pages.push_back(std::move(page)); });
  const std::string title = ToUtf8(report.ReportTitle);
  if (kind == "pdf") return ExportPdf(pages, totals, metrics, path, title);
  if (kind == "png") return ExportPng(pages, totals, metrics, path);
  if (kind == "xlsx") return ExportXlsx(pages, totals, path, title);
  if (kind == "kvx") {
    SaveReport(pages, totals, path);
    return static_cast<int>(pages.size());
  }
  return ExportHtml(pages, totals, path, HtmlOptions{title, CairoMetafileConverter()});
#endif
}

}  // namespace kolvex
