#include "lib/Output.h"

#include <memory>

#include "engine/KolvexError.h"
#include "engine/Layout.h"
#include "engine/PageSpool.h"
#include "engine/TextEncoding.h"
#include "engine/ThermalPrinter.h"
#include "lib/ExportFormat.h"
#include "lib/ExportTarget.h"
#include "lib/Exporters.h"
#include "lib/StrictMode.h"
#include "model/RepDef.h"
#include "platform/ExportBackend.h"
#include "render/PaperSize.h"

namespace kolvex {
namespace {

// Pages laid out before (a preview's, a saved report's), checked as they are
// read, before a writer sees them.
class CheckedPages final : public PageSource {
 public:
  explicit CheckedPages(const PageSource& pages) : pages_(pages) {}
  std::size_t Count() const override { return pages_.Count(); }
  void Read(std::size_t index, Page& page) const override {
    pages_.Read(index, page);
    CheckPaperSize(page);
  }

 private:
  const PageSource& pages_;
};

}  // namespace

// Every page passes CheckPaperSize on its way to a writer, whatever the
// format: one rule for the size of a page in a file.
// The layout runs here, once, with the backend's metrics: text lands where it was placed.
int ExportReport(TQRep& report, const std::string& path, const std::string& format) {
  const ExportFormat asked = ReadExportFormat(path, format);
  // Before the run: nothing is run for a format that cannot be written.
  const Exporter& writer = FindExporter(asked.Kind);
  CheckExportTarget(path);
  if (writer.Check) writer.Check(report, asked);
  const std::unique_ptr<ExportBackend> backend = NewExportBackend();
  const std::string title = ToUtf8(report.ReportTitle);
  const OutputDots dots = OutputDotsOf(writer, report, asked);
  // Strict mode spools every format: nothing may reach the file until the
  // run is known to have gone without a warning.
  if (writer.Stream && !StrictMode()) {
    const std::unique_ptr<PageStream> stream = writer.Stream(*backend, path, title);
    const DocumentTotals totals = LayOutReport(
        report, backend->Metrics(),
        [&stream](Page&& page) {
          CheckPaperSize(page);
          stream->AddPage(std::move(page));
        },
        dots);
    return stream->Finish(totals);
  }
  // A format that cannot refer forward reads the pages back once the totals
  // are known: a second run to count them would call the host's events twice.
  PageSpool pages;
  const DocumentTotals totals = LayOutReport(
      report, backend->Metrics(),
      [&pages](Page&& page) {
        CheckPaperSize(page);
        pages.Append(page);
      },
      dots);
  RefuseWhenWarned("no se escribio " + path);
  return writer.Write(*backend, ExportJob{pages, totals, path, title, &report, asked.PngDpi});
}

int ExportPages(const PageSource& pages, const DocumentTotals& totals, const std::string& path,
                const std::string& format, const std::string& reportTitle) {
  const ExportFormat asked = ReadExportFormat(path, format);
  const Exporter& writer = FindExporter(asked.Kind);
  CheckExportTarget(path);
  const std::unique_ptr<ExportBackend> backend = NewExportBackend();
  const std::string title = ToUtf8(reportTitle);
  const CheckedPages checked(pages);
  return writer.Write(*backend, ExportJob{checked, totals, path, title, nullptr, asked.PngDpi});
}

}  // namespace kolvex
