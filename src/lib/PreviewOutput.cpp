// The preview of a report: this system's window, whose print and export are
// new runs of the report through the library's own print and export.
#include <memory>

#include "engine/Layout.h"
#include "lib/Output.h"
#include "lib/ReportPreviewCommands.h"
#include "lib/StrictMode.h"
#include "model/RepDef.h"
#include "platform/ExportBackend.h"
#include "platform/ReportPreview.h"

namespace kolvex {

void PreviewReport(TQRep& report) {
  // The window shows pages as they are made: in strict mode a run of its
  // own goes first, keeping no page, and a warning opens no window.
  if (StrictMode()) {
    const std::unique_ptr<ExportBackend> backend = NewExportBackend();
    LayOutReport(report, backend->Metrics(), [](Page&&) {});
    RefuseWhenWarned("no se muestra la vista previa");
  }
  ShowReportPreview(report, ReportPreviewCommands(report));
}

}  // namespace kolvex
