// Printing on Windows: the pages are measured with GDI fonts and drawn with
// the GDI painter on the printer's own DC, one spooler document per print.
// GDI draws the totals with the page, so a run's pages are read back once
// it has ended; a receipt printer (ChoosePrintForm: on the generic
// text-only driver, or named under TERMICA) gets the ESC/POS stream of the
// pages as a RAW spooler document instead.
#include "platform/PrintJob.h"

#include <windows.h>

#include <algorithm>

#include "engine/KolvexError.h"
#include "engine/PrintForm.h"
#include "engine/PrinterNotReady.h"
#include "engine/Units.h"
#include "platform/win32/DefaultPrinter.h"
#include "platform/win32/GdiDotRaster.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/GdiPainter.h"
#include "platform/win32/GdiTextMetrics.h"
#include "platform/win32/PaperChoice.h"
#include "platform/win32/PrinterDriver.h"
#include "platform/win32/Spooler.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/WideText.h"
#include "render/EscPosExport.h"

namespace kolvex {
namespace {

[[noreturn]] void Refused(const std::string& printer, const char* what) {
  throw KolvexError("ERROR: La impresora " + printer + " " + what + ": " +
                    SystemErrorText(::GetLastError()));
}

// The page's millimetres on the printer's pixels; its printable area starts
// at the physical offset, not at the paper's corner.
GdiPageMapping MappingOf(HDC dc) {
  return GdiPageMapping{GetDeviceCaps(dc, LOGPIXELSX) / kMMPerInch,
                        GetDeviceCaps(dc, LOGPIXELSY) / kMMPerInch,
                        -static_cast<double>(GetDeviceCaps(dc, PHYSICALOFFSETX)),
                        -static_cast<double>(GetDeviceCaps(dc, PHYSICALOFFSETY))};
}

// Ends the spooler's document: aborted unless it was finished.
class SpoolerDocument {
 public:
  SpoolerDocument(HDC dc, const std::string& printer, const std::string& titleUtf8) : dc_(dc) {
    const std::wstring title = WideFromUtf8(titleUtf8);
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = title.c_str();
    if (StartDocW(dc, &info) <= 0) Refused(printer, "no acepto el documento");
  }
  ~SpoolerDocument() {
    if (!finished_) AbortDoc(dc_);
  }
  SpoolerDocument(const SpoolerDocument&) = delete;
  SpoolerDocument& operator=(const SpoolerDocument&) = delete;

  void Finish(const std::string& printer) {
    finished_ = true;  // a failed EndDoc has ended the document all the same
    if (EndDoc(dc_) <= 0) Refused(printer, "no pudo terminar el documento");
  }

 private:
  HDC dc_;
  bool finished_ = false;
};

// Bytes the spooler passes to the port untouched.
void SendRaw(HANDLE handle, const std::string& printer, const std::string& titleUtf8,
             const std::string& bytes) {
  const SpoolerApi& spooler = *Spooler();  // the handle was opened through it
  std::string title = titleUtf8;           // the spooler only reads it
  char datatype[] = "RAW";
  DOC_INFO_1A info{};
  info.pDocName = title.data();
  info.pDatatype = datatype;
  if (spooler.StartDocPrinter(handle, 1, reinterpret_cast<LPBYTE>(&info)) == 0)
    Refused(printer, "no acepto el documento");
  bool sent = spooler.StartPagePrinter(handle) != 0;
  for (std::size_t at = 0; sent && at < bytes.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 20));
    DWORD written = 0;
    sent = spooler.WritePrinter(handle, const_cast<char*>(bytes.data() + at), chunk, &written) &&
           written > 0;
    at += written;
  }
  if (!sent || !spooler.EndPagePrinter(handle)) {
    const DWORD error = ::GetLastError();
    spooler.AbortPrinter(handle);
    ::SetLastError(error);
    Refused(printer, "no acepto el documento");
  }
  if (!spooler.EndDocPrinter(handle)) Refused(printer, "no pudo terminar el documento");
}

class GdiPrintJob : public PrintJob {
 public:
  explicit GdiPrintJob(PrintJobSettings settings) : settings_(std::move(settings)) {}

  TextMetrics& Metrics() override { return metrics_; }
  std::unique_ptr<PageStream> Stream() override { return nullptr; }

  // Asked of an information context before the run; a printer that cannot
  // be asked leaves the reference, and Send says what is wrong with it.
  OutputDots Dots() override {
    if (!Spooler()) return {};
    const std::string printer =
        settings_.Printer.empty() ? DefaultPrinterName() : settings_.Printer;
    if (printer.empty()) return {};
    PrinterHandle handle(printer);
    if (!handle.get()) return {};
    const PrinterReached reached{printer, !IsGenericTextDriver(DriverName(handle.get()))};
    if (ChoosePrintForm(settings_.Thermal, settings_.Choice, reached, settings_.PaperWidthMM) ==
        PrintForm::EscPos)
      return {static_cast<double>(settings_.Head.Dpi), true};
    OwnedDC info(CreateICA("WINSPOOL", printer.c_str(), nullptr, nullptr));
    const int dpi = info ? GetDeviceCaps(info.get(), LOGPIXELSX) : 0;
    if (dpi <= 0) return {};
    return {static_cast<double>(dpi), true};
  }

  void Send(const PageSource& pages, const DocumentTotals& totals) override {
    if (pages.Count() == 0) return;
    if (!Spooler()) throw KolvexError(SpoolerMissingText());
    const std::string printer =
        settings_.Printer.empty() ? DefaultPrinterName() : settings_.Printer;
    if (printer.empty()) throw KolvexError("ERROR: No hay impresora definida.");
    PrinterHandle handle(printer);
    if (!handle.get()) Refused(printer, "no se puede abrir");
    WarnPrinterNotReady(printer, PrinterHeldBy(handle.get()));
    if (settings_.BeforeSending) settings_.BeforeSending();  // a strict print refuses it now
    Page page;
    pages.Read(0, page);
    const PrinterReached reached{printer, !IsGenericTextDriver(DriverName(handle.get()))};
    if (ChoosePrintForm(settings_.Thermal, settings_.Choice, reached, page.WidthMM) ==
        PrintForm::EscPos) {
      GdiDotRaster raster(metrics_, totals, settings_.Head.Dpi);
      const std::string stream = EscPosDocument(pages, settings_.Head, raster);
      if (settings_.BeforeSending) settings_.BeforeSending();
      for (int copy = 0; copy < std::clamp(settings_.Copies, 1, 9999); ++copy)
        SendRaw(handle.get(), printer, settings_.Title, stream);
      return;
    }
    DevMode base = DefaultDevMode(printer, handle.get());
    if (DEVMODEA* mode = base.get()) {
      mode->dmCopies = static_cast<short>(std::clamp(settings_.Copies, 1, 9999));
      mode->dmFields |= DM_COPIES;
    }

    double width = page.WidthMM, length = page.LengthMM;
    DevMode mode = DevModeForPage(printer, handle.get(), base, width, length);
    OwnedDC dc(CreateDCA("WINSPOOL", printer.c_str(), nullptr, mode.get()));
    if (!dc) Refused(printer, "no da un contexto de dibujo");
    SpoolerDocument document(dc.get(), printer, settings_.Title);
    GdiPainter painter(metrics_, totals);
    for (std::size_t i = 0; i < pages.Count(); ++i) {
      if (i > 0) pages.Read(i, page);
      // A roll's pages are as long as their content: the paper follows each one.
      if (page.WidthMM != width || page.LengthMM != length) {
        width = page.WidthMM;
        length = page.LengthMM;
        mode = DevModeForPage(printer, handle.get(), base, width, length);
        if (!mode.empty() && !ResetDCA(dc.get(), mode.get()))
          Refused(printer, "no acepto el cambio de papel");
      }
      if (StartPage(dc.get()) <= 0) Refused(printer, "no acepto la pagina");
      painter.Paint(dc.get(), page, MappingOf(dc.get()));
      if (EndPage(dc.get()) <= 0) Refused(printer, "no acepto la pagina");
    }
    document.Finish(printer);
  }

 private:
  PrintJobSettings settings_;
  GdiTextMetrics metrics_;
};

}  // namespace

std::unique_ptr<PrintJob> CreatePrintJob(const PrintJobSettings& settings) {
  return std::make_unique<GdiPrintJob>(settings);
}

}  // namespace kolvex
