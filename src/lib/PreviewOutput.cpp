// The preview of a report: this system's window, whose print and export are
// new runs of the report through the library's own print and export.
#include "lib/Output.h"
#include "lib/ReportPreviewCommands.h"
#include "model/RepDef.h"
#include "platform/ReportPreview.h"

namespace kolvex {

void PreviewReport(TQRep& report) { ShowReportPreview(report, ReportPreviewCommands(report)); }

}  // namespace kolvex
