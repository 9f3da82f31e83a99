#pragma once
#include "model/RepDef.h"

namespace kolvex {

// A print window left on the report's printer keeps the way that printer
// was chosen (a default stays a default); another printer picked there is
// named by the user.
inline PrinterChoice ChoiceInWindow(const TQRPrinterSettings& settings, int printerIndex) {
  if (printerIndex == settings.PrinterIndex()) return settings.Choice();
  return {PrinterChoice::How::Named, {}};
}

// The printer and copies chosen in a preview window are for its own prints:
// the report's settings come back afterwards, so a later PrintRep is unchanged.
class WindowPrinterChoice {
 public:
  WindowPrinterChoice(TQRep& report, int printerIndex, int copies)
      : report_(report), saved_(report.PrinterSettings) {
    report.PrinterSettings.SetPrinterIndex(printerIndex, ChoiceInWindow(saved_, printerIndex));
    report.PrinterSettings.Copies = copies;
  }
  ~WindowPrinterChoice() { report_.PrinterSettings = saved_; }
  WindowPrinterChoice(const WindowPrinterChoice&) = delete;
  WindowPrinterChoice& operator=(const WindowPrinterChoice&) = delete;

 private:
  TQRep& report_;
  TQRPrinterSettings saved_;
};

}  // namespace kolvex
