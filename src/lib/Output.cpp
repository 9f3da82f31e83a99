#include "lib/Output.h"

#include <memory>
#include <vector>

#include "engine/KolvexError.h"
#include "engine/Layout.h"
#include "engine/TextEncoding.h"
#include "lib/ExportFormats.h"
#include "model/RepDef.h"
#include "platform/ExportBackend.h"

namespace kolvex {
namespace {

std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The format asked for, or the path's extension when none is.
std::string FormatName(const std::string& path, const std::string& format) {
  if (!format.empty()) return Lowered(format);
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    throw KolvexError("ERROR: Falta el formato de exportacion de " + path);
  return Lowered(path.substr(dot + 1));
}

}  // namespace

// The layout runs here, once, with the backend's metrics: text lands where it was placed.
int ExportReport(TQRep& report, const std::string& path, const std::string& format) {
  // Before the run: nothing is run for a format that cannot be written.
  const ExportFormat& writer = FindExportFormat(FormatName(path, format));
  if (writer.Check) writer.Check(report);
  const std::unique_ptr<ExportBackend> backend = NewExportBackend();
  const std::string title = ToUtf8(report.ReportTitle);
  if (writer.Stream) {
    const std::unique_ptr<PageStream> stream = writer.Stream(*backend, path, title);
    const DocumentTotals totals = LayOutReport(
        report, backend->Metrics(), [&stream](Page&& page) { stream->AddPage(std::move(page)); });
    return stream->Finish(totals);
  }
  std::vector<Page> pages;
  const DocumentTotals totals = LayOutReport(
      report, backend->Metrics(), [&pages](Page&& page) { pages.push_back(std::move(page)); });
  return writer.Write(*backend, ExportJob{pages, totals, path, title, &report});
}

int ExportPages(const std::vector<Page>& pages, const DocumentTotals& totals,
                const std::string& path, const std::string& format,
                const std::string& reportTitle) {
  const ExportFormat& writer = FindExportFormat(FormatName(path, format));
  const std::unique_ptr<ExportBackend> backend = NewExportBackend();
  const std::string title = ToUtf8(reportTitle);
  return writer.Write(*backend, ExportJob{pages, totals, path, title, nullptr});
}

}  // namespace kolvex
