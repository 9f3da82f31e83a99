// The preview on Windows: the GDI window, whose print and export are new
// runs of the report through the library's own print and export.
#include "engine/KolvexError.h"
#include "lib/Output.h"
#include "lib/WindowPrinterChoice.h"
#include "model/RepDef.h"
#include "platform/win32/InteractiveScreen.h"
#include "platform/win32/PreviewWindow.h"

namespace kolvex {
void PreviewReport(TQRep& report) {
  // A window where nobody can see it would wait for ever.
  if (!HasInteractiveScreen()) throw KolvexError("ERROR: No hay pantalla para la vista previa");
  PreviewCommands commands;
  commands.Print = [&report](int printerIndex, int copies) {
    WindowPrinterChoice choice(report, printerIndex, copies);
    PrintReport(report);
  };
  commands.Export = [&report](const std::string& path, const std::string& kind) {
    ExportReport(report, path, kind);
  };
  PreviewWindow window(report, std::move(commands));
  window.Run();
}

}  // namespace kolvex
