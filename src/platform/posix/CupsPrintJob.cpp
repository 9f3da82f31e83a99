// Printing on Linux: the pages are measured with pango, drawn into a PDF in
// a private temporary directory as the layout finishes them (the totals are
// form objects written at the end), and the finished file goes to CUPS; a
// receipt printer (ChoosePrintForm) gets the ESC/POS stream of the pages
// instead, which needs the totals before it draws, so it reads them back
// after the run.
#include <optional>
#include <string>

#include "engine/BarsOnDots.h"
#include "engine/KolvexError.h"
#include "engine/PrintForm.h"
#include "platform/PrintJob.h"
#include "platform/posix/CairoDotRaster.h"
#include "platform/posix/CupsPrintJobSubmit.h"
#include "platform/posix/FontFileTextMetrics.h"
#include "platform/posix/FontconfigPdfPlatform.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PrintFolder.h"
#include "render/EscPosExport.h"
#include "render/PdfDocument.h"

namespace kolvex {
namespace {

// The job's PDF, each page drawn as it comes, with its bars on the
// printer's own dots: its rasteriser then gives every module of a barcode
// the same whole number of them.
class JobPdf {
 public:
  JobPdf(FontFileTextMetrics& metrics, const std::string& path, const std::string& title,
         double dpi)
      : fonts_(metrics), writer_(fonts_, path, title), dpi_(dpi) {}

  void SetKnownTotals(const DocumentTotals& totals) { writer_.SetKnownTotals(totals); }
  void Add(Page& page) {
    if (dpi_ > 0) PutBarsOnDots(page, DotGrid::AtDpi(dpi_));
    writer_.AddPage(page);
  }
  int Finish(const DocumentTotals& totals) { return writer_.Finish(totals); }

 private:
  FontconfigPdfPlatform fonts_;
  PdfDocumentWriter writer_;
  double dpi_;
};

// A run's pages into the job's PDF as the layout finishes them; the file
// goes to CUPS once the totals are written.
class CupsPdfStream : public PageStream {
 public:
  CupsPdfStream(const PrintJobSettings& settings, FontFileTextMetrics& metrics, double dpi)
      : settings_(settings),
        path_(directory_.File("document.pdf")),
        pdf_(metrics, path_, settings.Title, dpi) {}

  void AddPage(Page&& page) override {
    // A continuous page's length is known only once it is laid out.
    if (pages_++ == 0) {
      settings_.PaperWidthMM = page.WidthMM;
      settings_.PaperLengthMM = page.LengthMM;
    }
    pdf_.Add(page);
  }
  int Finish(const DocumentTotals& totals) override {
    const int pages = pdf_.Finish(totals);
    SubmitPdfJob(settings_, path_);
    return pages;
  }

 private:
  PrintJobSettings settings_;
  PrintFolder directory_;
  std::string path_;
  JobPdf pdf_;
  int pages_ = 0;
};

class CupsPrintJob : public PrintJob {
 public:
  explicit CupsPrintJob(PrintJobSettings settings) : settings_(std::move(settings)) {}

  TextMetrics& Metrics() override { return metrics_; }

  std::unique_ptr<PageStream> Stream() override {
    // ESC/POS is made after the run; a queue the server does not show is for
    // Send to name after the run, as it always has been.
    if (EscPosBeforeAsking() || !Queue().Found ||
        FormFor(Queue().Queue, settings_.PaperWidthMM) == PrintForm::EscPos)
      return nullptr;
    return std::make_unique<CupsPdfStream>(settings_, metrics_, Queue().DotsPerInch);
  }

  OutputDots Dots() override {
    const OutputDots head{static_cast<double>(settings_.Head.Dpi), true};
    if (EscPosBeforeAsking()) return head;
    const QueueFacts& queue = Queue();
    if (!queue.Found) return {};
    if (FormFor(queue.Queue, settings_.PaperWidthMM) == PrintForm::EscPos) return head;
    if (queue.DotsPerInch > 0) return {queue.DotsPerInch, true};
    return {};
  }

  void Send(const PageSource& pages, const DocumentTotals& totals) override {
    if (!EscPosBeforeAsking() && !Queue().Failure.empty()) throw KolvexError(Queue().Failure);
    const PrintFolder directory;
    Page page;
    PrintJobSettings settings = settings_;
    if (pages.Count() > 0) {
      pages.Read(0, page);
      settings.PaperWidthMM = page.WidthMM;
      settings.PaperLengthMM = page.LengthMM;
    }
    SubmitJob(settings, [&](const PrinterReached& queue) {
      JobDocument document;
      if (FormFor(queue, settings.PaperWidthMM) == PrintForm::EscPos) {
        CairoDotRaster raster(pango_, totals, settings_.Head.Dpi);
        document.Format = CUPS_FORMAT_RAW;
        document.Bytes = EscPosDocument(pages, settings_.Head, raster);
      } else {
        document.Path = directory.File("document.pdf");
        JobPdf pdf(metrics_, document.Path, settings_.Title, Queue().DotsPerInch);
        pdf.SetKnownTotals(totals);
        for (std::size_t i = 0; i < pages.Count(); ++i) {
          pages.Read(i, page);
          pdf.Add(page);
        }
        pdf.Finish(totals);
      }
      if (settings_.BeforeSending) settings_.BeforeSending();
      return document;
    });
  }

 private:
  PrintForm FormFor(const PrinterReached& queue, double pageWidthMM) const {
    return ChoosePrintForm(settings_.Thermal, settings_.Choice, queue, pageWidthMM);
  }
  // TERMICA and a printer the report named: ESC/POS whatever the queue is.
  bool EscPosBeforeAsking() const {
    return settings_.Thermal == ThermalUse::Always && settings_.Choice.Named();
  }
  // Asked of the server once a job.
  const QueueFacts& Queue() {
    if (!queue_) queue_ = AskQueue(settings_.Printer);
    return *queue_;
  }

  PrintJobSettings settings_;
  std::optional<QueueFacts> queue_;
  PangoTextMetrics pango_;  // for the dots of a receipt printer, and what needs shaping
  FontFileTextMetrics metrics_{pango_};
};

}  // namespace

std::unique_ptr<PrintJob> CreatePrintJob(const PrintJobSettings& settings) {
  return std::make_unique<CupsPrintJob>(settings);
}

}  // namespace kolvex
