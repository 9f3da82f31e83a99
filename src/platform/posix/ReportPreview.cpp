// The preview on Linux: the GTK module's window over a preview session.
#include "platform/ReportPreview.h"

#include <string>
#include <utility>

#include "engine/KolvexError.h"
#include "engine/QuickRep.h"
#include "engine/TextEncoding.h"
#include "platform/posix/PreviewSession.h"
#include "platform/posix/PreviewWindow.h"
#include "platform/posix/WindowingModule.h"

namespace kolvex {

// Returns normally once a window was shown. Otherwise it throws, adding the module's own problem
// in parentheses when there is one and leaving them out when that text is empty.
void ShowReportPreview(TQuickRep& report, PreviewCommands commands) {
  // Lives on this stack frame, so generation ends with the call, also when it throws.
  PreviewSession session(report, std::move(commands));
  if (ShowPreviewWindow(session, ToUtf8(report.ReportTitle), report.PrevInitialZoom)) return;
  const std::string problem = WindowingModuleProblem();
  throw KolvexError("ERROR: No hay pantalla para la vista previa" +
                    (problem.empty() ? std::string() : " (" + problem + ")"));
}

}  // namespace kolvex
