#include <memory>
#include <string>

#include "engine/CancellableRun.h"
#include "engine/KolvexError.h"
#include "engine/Layout.h"
#include "engine/Progress.h"
#include "engine/QRPrinter.h"
#include "engine/TextEncoding.h"
#include "lib/Output.h"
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
  settings.Title = JobTitle(report.ReportTitle);
  settings.Copies = report.PrinterSettings.Copies;
  settings.PaperWidthMM = report.Page.Width();
  settings.PaperLengthMM = report.Page.Length();
  settings.Thermal = report.Thermal.Use;
  if (settings.Thermal != ThermalUse::Never) settings.Head = ThermalHeadOf(report);

  std::unique_ptr<PrintJob> job = CreatePrintJob(settings);
  std::unique_ptr<ProgressReporter> progress = OpenProgress(report);
  int generated = 0;
  DocumentTotals totals;
  try {
    totals = LayOutReport(report, job->Metrics(), [&](Page&& page) {
      job->AddPage(std::move(page));
      ++generated;
      if (progress && !progress->PageGenerated(generated)) throw RunCancelled{};
    });
  } catch (const RunCancelled&) {
    return;
  }
  if (progress) progress->Sending();
  job->Send(totals);
}

void PrintPages(std::vector<Page> pages, const DocumentTotals& totals, int printerIndex, int copies,
                const std::string& reportTitle, ThermalUse thermal) {
  if (pages.empty()) throw KolvexError("ERROR: El reporte no tiene paginas");
  PrintJobSettings settings;
  settings.Printer = PrinterAt(printerIndex);
  settings.Title = JobTitle(reportTitle);
  settings.Copies = copies;
  settings.PaperWidthMM = pages.front().WidthMM;
  settings.PaperLengthMM = pages.front().LengthMM;
  settings.Thermal = thermal;
  settings.Head = ThermalHeadOf(pages);
  std::unique_ptr<PrintJob> job = CreatePrintJob(settings);
  for (Page& page : pages) job->AddPage(std::move(page));
  job->Send(totals);
}

}  // namespace kolvex
