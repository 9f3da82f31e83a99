// Printing on Linux: the pages are measured with pango, drawn into a PDF in
// a private temporary directory, and the finished file goes to CUPS; a
// queue without a driver gets the ESC/POS stream of the pages instead.
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/BarsOnDots.h"
#include "engine/KolvexError.h"
#include "platform/PrintJob.h"
#include "platform/posix/CairoDotRaster.h"
#include "platform/posix/CupsPrintJobSubmit.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PdfExport.h"
#include "render/EscPosExport.h"

namespace kolvex {
namespace {

// A directory only this process uses, removed with everything in it.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "kolvex-print-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      throw KolvexError("ERROR: No se puede crear un directorio temporal para imprimir (" +
                        std::string(std::strerror(errno)) + ")");
    path_ = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

class CupsPrintJob : public PrintJob {
 public:
  explicit CupsPrintJob(PrintJobSettings settings) : settings_(std::move(settings)) {}

  TextMetrics& Metrics() override { return metrics_; }
  void AddPage(Page&& page) override { pages_.push_back(std::move(page)); }

  void Send(const DocumentTotals& totals) override {
    const TemporaryDirectory directory;
    // A continuous page's length is known only once it is laid out.
    PrintJobSettings settings = settings_;
    if (!pages_.empty()) {
      settings.PaperWidthMM = pages_.front().WidthMM;
      settings.PaperLengthMM = pages_.front().LengthMM;
    }
    SubmitJob(settings, [&](bool rawQueue) {
      JobDocument document;
      if (settings_.Thermal == ThermalUse::Always ||
          (settings_.Thermal == ThermalUse::Auto && rawQueue)) {
        CairoDotRaster raster(metrics_, totals, settings_.Head.Dpi);
        document.Format = CUPS_FORMAT_RAW;
        document.Bytes = EscPosDocument(pages_, settings_.Head, raster);
      } else {
        document.Path = directory.File("document.pdf");
        // Bars on the printer's own dots: its rasteriser then gives every
        // module of a barcode the same whole number of them.
        if (const double dpi = PrinterDotsPerInch(settings_.Printer); dpi > 0)
          for (Page& page : pages_) PutBarsOnDots(page, DotGrid::AtDpi(dpi));
        ExportPdf(pages_, totals, metrics_, document.Path, settings_.Title);
      }
      return document;
    });
  }

 private:
  PrintJobSettings settings_;
  PangoTextMetrics metrics_;
  std::vector<Page> pages_;
};

}  // namespace

std::unique_ptr<PrintJob> CreatePrintJob(const PrintJobSettings& settings) {
  return std::make_unique<CupsPrintJob>(settings);
}

}  // namespace kolvex
