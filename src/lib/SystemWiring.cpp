// The operating system plugged into the engine: the engine declares what it
// needs, the platform provides it, and only this file knows both.
#include "lib/SystemWiring.h"

#include <mutex>

#include "engine/Progress.h"
#include "platform/MessageBox.h"
#include "platform/PictureDecoder.h"
#include "platform/Printers.h"
#include "platform/ProgressWindow.h"
#include "platform/ScratchFile.h"
#include "platform/SystemSettings.h"

namespace kolvex {

SystemServices PlatformServices() {
  SystemServices services;
  services.DecodePicture = DecodePicture;
  services.ShowMessageBox = ShowMessageBox;
  services.ListPrinters = ListSystemPrinters;
  services.FormatShortDate = FormatShortDate;
  services.FormatShortTime = FormatShortTime;
  services.OpenScratchFile = OpenScratchFile;
  return services;
}

void WireSystem() {
  static std::once_flag once;
  std::call_once(once, [] {
    InstallSystemServices(PlatformServices());
    SetProgressOpener(OpenProgressWindow);
  });
}

ReportDefaults SystemReportDefaults() {
  const bool us = UsesUSMeasurement();
  ReportDefaults defaults;
  defaults.Units = us ? TQRUnit::Inches : TQRUnit::MM;
  if (auto paper = DefaultPrinterPaper()) {
    defaults.PaperSize = paper->Size;
    defaults.WidthMM = paper->WidthMM;
    defaults.LengthMM = paper->LengthMM;
  } else {
    defaults.PaperSize = us ? TQRPaperSize::Letter : TQRPaperSize::A4;
  }
  return defaults;
}

}  // namespace kolvex
