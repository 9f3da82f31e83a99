#pragma once
#include <memory>
#include <string>

#include "engine/Page.h"
#include "engine/ThermalPrinter.h"

namespace kolvex {

class TextMetrics;

struct PrintJobSettings {
  std::string Printer;  // a name of the printer list; empty: the system's default printer
  std::string Title;    // UTF-8; names the job in the spooler
  int Copies = 1;
  double PaperWidthMM = 210, PaperLengthMM = 297;
  // ESC/POS instead of PDF or the driver's drawing: always, never, or to a
  // printer without a driver; the dots of Head when it is.
  ThermalUse Thermal = ThermalUse::Auto;
  ThermalHead Head;
};

// One document on its way to a printer. The layout measures its text with
// Metrics(), so that the printer draws the lines where they were placed;
// pages are kept until Send hands the whole document over as one job.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  virtual TextMetrics& Metrics() = 0;
  virtual void AddPage(Page&& page) = 0;
  // Returns once the spooler has every page. Throws KolvexError, with the
  // spooler's own reason, when the printer or the spooler refuses the job.
  virtual void Send(const DocumentTotals& totals) = 0;
};

// Throws KolvexError where this build cannot print.
std::unique_ptr<PrintJob> CreatePrintJob(const PrintJobSettings& settings);

}  // namespace kolvex
