// Linux: the window is the GTK module's; Windows has its own in platform/win32.
#include <string>

#include "engine/KolvexError.h"
#include "engine/TextEncoding.h"
#include "lib/Output.h"
#include "lib/ReportPreviewCommands.h"
#include "model/RepDef.h"
#include "platform/posix/PreviewSession.h"
#include "platform/posix/PreviewWindow.h"
#include "platform/posix/WindowingModule.h"

namespace kolvex {
void PreviewReport(TQRep& report) {
  PreviewSession session(report, ReportPreviewCommands(report));
  if (ShowPreviewWindow(session, ToUtf8(report.ReportTitle), report.PrevInitialZoom)) return;
  const std::string problem = WindowingModuleProblem();
  throw KolvexError("ERROR: No hay pantalla para la vista previa" +
                    (problem.empty() ? std::string() : " (" + problem + ")"));
}

}  // namespace kolvex
