#include <memory>
#include <string>

#include "engine/CancellableRun.h"
#include "engine/KolvexError.h"
#include "engine/Layout.h"
#include "engine/PageSpool.h"
#include "engine/Progress.h"
#include "engine/QRPrinter.h"
#include "engine/TextEncoding.h"
#include "lib/Output.h"
#include "lib/StrictMode.h"
#include "model/RepDef.h"
#include "platform/PrintJob.h"

namespace kolvex {
namespace {

// Job names are IPP names: at most 255 bytes.
constexpr std::size_t kMaxJobTitle = 255;

// Cut at a character boundary, so the name stays valid UTF-8.
std::string JobTitle(const std::string& reportTitle) {
  std::string title = ToUtf8(reportTitle);
  if (title.empty()) return "Kolvex";
  if (title.size() > kMaxJobTitle) {
    std::size_t end = kMaxJobTitle;
    while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
    title.resize(end);
  }
  return title;
}

// A printer by its index in the printer list; none (the system's default)
// for -1 or an index the list does not have.
std::string PrinterAt(int index) {
  const std::vector<std::string>& printers = TQRPrinter::Instance().Printers();
  if (index < 0 || index >= static_cast<int>(printers.size())) return {};
  return printers[static_cast<std::size_t>(index)];
}

}  // namespace

void PrintReport(TQRep& report) {
  PrintJobSettings settings;
  settings.Printer = PrinterAt(report.PrinterSettings.PrinterIndex());
  settings.Choice = report.PrinterSettings.Choice();
  settings.Title = JobTitle(report.ReportTitle);
  settings.Copies = report.PrinterSettings.Copies;
  settings.PaperWidthMM = report.Page.Width();
  settings.PaperLengthMM = report.Page.Length();
  settings.Thermal = report.Thermal.Use;
  if (settings.Thermal != ThermalUse::Never) settings.Head = ThermalHeadOf(report);
  RefuseUnmatchedPrinter(report.PrinterSettings);
  settings.BeforeSending = [] { RefuseWhenWarned("no se imprimio nada"); };

  std::unique_ptr<PrintJob> job = CreatePrintJob(settings);
  // Each page goes out as it is laid out where the job can take it so;
  // otherwise, and always in strict mode, the pages are spooled until the
  // totals are known and the run has ended.
  const std::unique_ptr<PageStream> stream = StrictMode() ? nullptr : job->Stream();
  PageSpool kept;
  std::unique_ptr<ProgressReporter> progress = OpenProgress(report);
  int generated = 0;
  DocumentTotals totals;
  try {
    totals = LayOutReport(
        report, job->Metrics(),
        [&](Page&& page) {
          if (stream) {
            stream->AddPage(std::move(page));
          } else {
            kept.Append(page);
          }
          ++generated;
          if (progress && !progress->PageGenerated(generated)) throw RunCancelled{};
        },
        job->Dots());
  } catch (const RunCancelled&) {
    return;
  }
  if (progress) progress->Sending();
  if (stream) {
    stream->Finish(totals);
  } else {
    RefuseWhenWarned("no se imprimio nada");
    job->Send(kept, totals);
  }
}

void PrintPages(const PageSource& pages, const DocumentTotals& totals, int printerIndex,
                const PrinterChoice& choice, int copies, const std::string& reportTitle,
                ThermalUse thermal) {
  if (pages.Count() == 0) throw KolvexError("ERROR: El reporte no tiene paginas");
  Page first;
  pages.Read(0, first);
  PrintJobSettings settings;
  settings.Printer = PrinterAt(printerIndex);
  settings.Choice = choice;
  settings.Title = JobTitle(reportTitle);
  settings.Copies = copies;
  settings.PaperWidthMM = first.WidthMM;
  settings.PaperLengthMM = first.LengthMM;
  settings.Thermal = thermal;
  settings.Head = ThermalHeadOf(pages);
  std::unique_ptr<PrintJob> job = CreatePrintJob(settings);
  job->Send(pages, totals);
}

}  // namespace kolvex
