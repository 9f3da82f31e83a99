// The operating system plugged into the engine: the engine declares what it
// needs, the platform provides it, and only this file knows both.
#include "lib/SystemWiring.h"

#include <mutex>

#include "engine/KolvexError.h"
#include "engine/Progress.h"
#include "platform/FileName.h"
#include "platform/MessageBox.h"
#include "platform/PictureDecoder.h"
#include "platform/Printers.h"
#include "platform/ProgressWindow.h"
#include "platform/ScratchFile.h"
#include "platform/StandardError.h"
#include "platform/SystemSettings.h"

namespace kolvex {

SystemServices PlatformServices() {
  SystemServices services;
  services.DecodePicture = DecodePicture;
  services.ShowMessageBox = ShowMessageBox;
  services.WriteStandardError = WriteHostStandardError;
  services.ListPrinters = ListSystemPrinters;
  services.FormatShortDate = FormatShortDate;
  services.FormatShortTime = FormatShortTime;
  services.OpenScratchFile = OpenScratchFile;
  services.FileName = FileNameForSystem;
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
  defaults.PaperSize = us ? TQRPaperSize::Letter : TQRPaperSize::A4;
  // Only a report that does not name its paper asks the print server. A
  // system without the print server's library has no printer's paper: the
  // locale's stands, and only printing names the missing library.
  defaults.SystemPaper = []() -> std::optional<PaperChoice> {
    std::optional<DefaultPaper> paper;
    try {
      paper = DefaultPrinterPaper();
    } catch (const KolvexError&) {
      return std::nullopt;
    }
    if (!paper) return std::nullopt;
    return PaperChoice{paper->Size, paper->WidthMM, paper->LengthMM};
  };
  return defaults;
}

}  // namespace kolvex
