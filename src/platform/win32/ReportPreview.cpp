// The preview on Windows: the GDI window.
#include "platform/ReportPreview.h"

#include <utility>

#include "engine/KolvexError.h"
#include "platform/win32/InteractiveScreen.h"
#include "platform/win32/PreviewWindow.h"

namespace kolvex {

void ShowReportPreview(TQuickRep& report, PreviewCommands commands) {
  // A window where nobody can see it would wait for ever.
  if (!HasInteractiveScreen()) throw KolvexError("ERROR: No hay pantalla para la vista previa");
  PreviewWindow window(report, std::move(commands));
  window.Run();
}

}  // namespace kolvex
