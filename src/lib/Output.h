#pragma once
#include <string>

namespace kolvex {

class TQRep;

// The engine's ways out for a report whose pending record is committed and
// whose detail band is set: each one is a run from the first record.
void PrintReport(TQRep& report);
void PreviewReport(TQRep& report);
// Pages written; throws KolvexError on failure.
int ExportReport(TQRep& report, const std::string& path, const std::string& format);

}  // namespace kolvex
