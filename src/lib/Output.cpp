#include "lib/Output.h"

#include <memory>

#include "engine/KolvexError.h"
#include "engine/Layout.h"
#include "engine/PageSpool.h"
#include "engine/TextEncoding.h"
#include "engine/ThermalPrinter.h"
#include "lib/ExportFormat.h"
#include "lib/Exporters.h"
#include "lib/StrictMode.h"
#include "model/RepDef.h"
#include "platform/ExportBackend.h"

namespace kolvex {

// The layout runs here, once, with the backend's metrics: text lands where it was placed.
int ExportReport(TQRep& report, const std::string& path, const std::string& format) {
  const ExportFormat asked = ReadExportFormat(path, format);
  // Before the run: nothing is run for a format that cannot be written.
  const Exporter& writer = FindExporter(asked.Kind);
  if (writer.Check) writer.Check(report);
  const std::unique_ptr<ExportBackend> backend = NewExportBackend();
  const std::string title = ToUtf8(report.ReportTitle);
  const OutputDots dots = OutputDotsOf(writer, report, asked);
  // Strict mode spools every format: nothing may reach the file until the
  // run is known to have gone without a warning.
  if (writer.Stream && !StrictMode()) {
    const std::unique_ptr<PageStream> stream = writer.Stream(*backend, path, title);
    const DocumentTotals totals = LayOutReport(
        report, backend->Metrics(), [&stream](Page&& page) { stream->AddPage(std::move(page)); },
        dots);
    return stream->Finish(totals);
  }
  // A format that cannot refer forward reads the pages back once the totals
  // are known: a second run to count them would call the host's events twice.
  PageSpool pages;
  const DocumentTotals totals = LayOutReport(
      report, backend->Metrics(), [&pages](Page&& page) { pages.Append(page); }, dots);
  RefuseWhenWarned("no se escribio " + path);
  return writer.Write(*backend, ExportJob{pages, totals, path, title, &report, asked.PngDpi});
}

int ExportPages(const PageSource& pages, const DocumentTotals& totals, const std::string& path,
                const std::string& format, const std::string& reportTitle) {
  const ExportFormat asked = ReadExportFormat(path, format);
  const Exporter& writer = FindExporter(asked.Kind);
  const std::unique_ptr<ExportBackend> backend = NewExportBackend();
  const std::string title = ToUtf8(reportTitle);
  return writer.Write(*backend, ExportJob{pages, totals, path, title, nullptr, asked.PngDpi});
}

}  // namespace kolvex
