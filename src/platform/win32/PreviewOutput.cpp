// The preview on Windows: the GDI window, whose print and export are new
// runs of the report through the library's own print and export.
#include "engine/KolvexError.h"
#include "lib/ReportPreviewCommands.h"
#include "model/RepDef.h"
#include "platform/win32/InteractiveScreen.h"
#include "platform/win32/PreviewWindow.h"

namespace kolvex {
void PreviewReport(TQRep& report) {
  // A window where nobody can see it would wait for ever.
  if (!HasInteractiveScreen()) throw KolvexError("ERROR: No hay pantalla para la vista previa");
  PreviewWindow window(report, ReportPreviewCommands(report));
  window.Run();
}

}  // namespace kolvex
