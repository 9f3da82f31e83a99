#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/BarsOnDots.h"
#include "engine/Page.h"
#include "engine/PageSource.h"
#include "engine/PageStream.h"
#include "engine/PrinterChoice.h"
#include "engine/ThermalPrinter.h"

namespace kolvex {

class TextMetrics;

struct PrintJobSettings {
  std::string Printer;  // a name of the printer list; empty: the system's default printer
  std::string Title;    // UTF-8; names the job in the spooler
  int Copies = 1;
  double PaperWidthMM = 210, PaperLengthMM = 297;
  // ESC/POS instead of PDF or the driver's drawing (ChoosePrintForm); the
  // dots of Head when it is.
  ThermalUse Thermal = ThermalUse::Auto;
  ThermalHead Head;
  PrinterChoice Choice;  // how the printer was come to: ESC/POS to a driver only when named
  // Called by Send once the document's bytes are made, before any goes to
  // the spooler: making an ESC/POS stream may warn. Throws to send nothing.
  std::function<void()> BeforeSending;
};

// One document on its way to a printer. The layout measures its text with
// Metrics(), so that the printer draws the lines where they were placed; the
// spooler gets the whole document as one job.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  virtual TextMetrics& Metrics() = 0;
  // For a run: a stream that takes each page as the layout finishes it and
  // keeps nothing of it; its Finish returns once the spooler has the job.
  // Null where this job must know the totals before it draws a page: the
  // run then keeps its pages and hands them to Send. May ask the spooler
  // about the printer; throws KolvexError only for what Send would.
  virtual std::unique_ptr<PageStream> Stream() = 0;
  // The dots the printer draws the pages on, for the layout's warnings (a
  // cut text, a barcode too small): a receipt printer's head, or the
  // resolution the spooler names; otherwise the reference a vector page is
  // made for. May ask the spooler; never throws.
  virtual OutputDots Dots() { return {}; }
  // Pages laid out before, read one at a time. Returns once the spooler has
  // every page. Throws KolvexError, with the spooler's own reason, when the
  // printer or the spooler refuses the job.
  virtual void Send(const PageSource& pages, const DocumentTotals& totals) = 0;
};

// Throws KolvexError where this build cannot print.
std::unique_ptr<PrintJob> CreatePrintJob(const PrintJobSettings& settings);

}  // namespace kolvex
