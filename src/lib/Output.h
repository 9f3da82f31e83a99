#pragma once
#include <string>

#include "engine/Page.h"
#include "engine/PageSource.h"
#include "engine/PrinterChoice.h"
#include "engine/ThermalPrinter.h"

namespace kolvex {

class TQRep;

// The engine's ways out for a report whose pending record is committed and
// whose detail band is set: each one is a run from the first record.
void PrintReport(TQRep& report);
void PreviewReport(TQRep& report);
// Pages written; throws KolvexError on failure.
int ExportReport(TQRep& report, const std::string& path, const std::string& format);

// The same ways out for pages laid out before (a saved report opened in a
// preview): there is no run behind them. `reportTitle` is in the host's
// code page. Throw KolvexError.
// `thermal` is the live report's: whether the pages go out as ESC/POS;
// `choice` how the printer was come to (ESC/POS to a named one only).
void PrintPages(const PageSource& pages, const DocumentTotals& totals, int printerIndex,
                const PrinterChoice& choice, int copies, const std::string& reportTitle,
                ThermalUse thermal);
int ExportPages(const PageSource& pages, const DocumentTotals& totals, const std::string& path,
                const std::string& format, const std::string& reportTitle);

}  // namespace kolvex
