#pragma once
#include <functional>
#include <memory>

namespace kolvex {

class TQuickRep;

// Shows how far a print has got while its pages are generated on the
// printing thread. The windowing part installs an opener; without one, or
// without a screen, a print shows nothing.
class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;
  // Called as soon as each page is complete, numbered from 1. False when the
  // user cancelled: the print stops and nothing is sent to the printer.
  virtual bool PageGenerated(int pageNumber) = 0;
  // Every page is generated and the document is being handed to the spooler.
  virtual void Sending() {}
};

// Opens the progress display for a print of the report; null for none.
using ProgressOpener = std::function<std::unique_ptr<ProgressReporter>(const TQuickRep& report)>;

// Null removes the opener.
void SetProgressOpener(ProgressOpener opener);

// The display for a print of the report: null when its ShowProgress is off,
// no opener is installed or the opener has no screen to show it on.
std::unique_ptr<ProgressReporter> OpenProgress(const TQuickRep& report);

}  // namespace kolvex
