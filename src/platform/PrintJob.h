#pragma once
#include <memory>
#include <string>

#include "engine/Page.h"
#include "engine/PageSource.h"
#include "engine/PageStream.h"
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
// Metrics(), so that the printer draws the lines where they were placed; the
// spooler gets the whole document as one job.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  virtual TextMetrics& Metrics() = 0;
  // The size of the printer's dot in millimetres, for the layout's cut
  // warnings: a thermal head's, the resolution the spooler gives, or
  // kFineDotMM when it gives none. May ask the spooler; never throws.
  virtual double DotMM() = 0;
  // For a run: a stream that takes each page as the layout finishes it and
  // keeps nothing of it; its Finish returns once the spooler has the job.
  // Null where this job must know the totals before it draws a page: the
  // run then keeps its pages and hands them to Send. May ask the spooler
  // about the printer; throws KolvexError only for what Send would.
  virtual std::unique_ptr<PageStream> Stream() = 0;
  // Pages laid out before, read one at a time. Returns once the spooler has
  // every page. Throws KolvexError, with the spooler's own reason, when the
  // printer or the spooler refuses the job.
  virtual void Send(const PageSource& pages, const DocumentTotals& totals) = 0;
};

// Throws KolvexError where this build cannot print.
std::unique_ptr<PrintJob> CreatePrintJob(const PrintJobSettings& settings);

}  // namespace kolvex
