/*
 * Builds the callbacks through which a preview prints and exports. Print and Export work on the
 * report itself, while PrintPages and ExportPages work on the pages handed to them and take only
 * settings from the report. The callbacks hold a reference, so those settings are read when a
 * callback runs.
 */
#include "lib/ReportPreviewCommands.h"

#include "lib/Output.h"
#include "lib/WindowPrinterChoice.h"
#include "model/RepDef.h"

namespace kolvex {

PreviewCommands ReportPreviewCommands(TQRep& report) {
  PreviewCommands commands;
  commands.Print = [&report](int printerIndex, int copies) {
    // Must live until PrintReport ends: its destructor puts the saved settings back, also when
    // PrintReport throws.
    WindowPrinterChoice choice(report, printerIndex, copies);
    PrintReport(report);
  };
  commands.Export = [&report](const std::string& path, const std::string& format) {
    ExportReport(report, path, format);
  };
  commands.PrintPages = [&report](const PageSource& pages, const DocumentTotals& totals,
                                  int printerIndex, int copies) {
    PrintPages(pages, totals, printerIndex, ChoiceInWindow(report.PrinterSettings, printerIndex),
               copies, report.ReportTitle, report.Thermal.Use);
  };
  commands.ExportPages = [&report](const PageSource& pages, const DocumentTotals& totals,
                                   const std::string& path, const std::string& format) {
    ExportPages(pages, totals, path, format, report.ReportTitle);
  };
  return commands;
}

}  // namespace kolvex
