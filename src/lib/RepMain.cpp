// The library's boundary: the exported functions and the current report.
// No exception crosses it; errors become LastError and a message.
#include "lib/RepMain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/KolvexError.h"
#include "engine/Masks.h"
#include "engine/Messages.h"
#include "engine/QRPrinter.h"
#include "engine/TextEncoding.h"
#include "engine/Units.h"
#include "engine/Warnings.h"
#include "kolvex.h"
#include "lib/CashDrawer.h"
#include "lib/ExclusiveCall.h"
#include "lib/Output.h"
#include "lib/ReportDescription.h"
#include "lib/StrictMode.h"
#include "lib/SystemWiring.h"
#include "parser/RepParser.h"

namespace kolvex {
namespace {

constexpr std::size_t kMaxName = 255;

struct Library {
  std::unique_ptr<TQRep> report;
  // Why the current report has no definition: its file could not be opened.
  std::string definitionError;
  // What InitReport warned of for the current report: a strict run fails on it.
  WarningList definitionWarnings;
  // The last SetPrinter's mask when it matched no printer: a report made
  // afterwards follows the printer that stands in for it.
  ~Library() {
    // The record block is freed explicitly at unload; the rest goes with the process.
    if (report) report->LibereDatos();
  }
};

Library& State() {
  static Library library;
  return library;
}

std::string Cut(const char* text, std::size_t max) {
  std::size_t n = strnlen(text, max);
  return std::string(text, n);
}

// Runs an export's work; whatever it throws reaches the host as LastError and a
// message. The last call's error and warnings are cleared first, unless the
// export is one that a host calls between a call and its questions about it.
// An export that is refused while another call runs is named (ExclusiveCall);
// the few that touch nothing of the running call's pass nullptr.
enum class Outcome { kCleared, kKept };

template <class R, class F>
R Guard(const char* name, R onError, F&& work, Outcome outcome = Outcome::kCleared) noexcept {
  if (name) {
    const ExclusiveCall call(name);
    if (call.Refused()) return onError;
    return Guard(nullptr, onError, std::forward<F>(work), outcome);
  }
  try {
    WireSystem();
    if (outcome == Outcome::kCleared) {
      ClearLastError();
      ClearWarnings();
    }
    return work();
  } catch (...) {
    ShowCurrentError();
  }
  return onError;
}

template <class F>
void GuardVoid(const char* name, F&& work) noexcept {
  Guard(name, 0, [&] {
    work();
    return 0;
  });
}

// The definition's notes of what was read otherwise than written, as
// warnings; also into `kept` when given, for a later strict run.
void WarnNotes(const std::vector<ReadNote>& notes, const std::string& definition,
               WarningList* kept = nullptr) {
  for (const ReadNote& note : notes) {
    if (!IsWarningNote(note.kind)) continue;
    const bool keep = kept && !DependsOnPage(note.kind);
    if (!WarningWanted()) {
      CountWarning();
      if (keep) ++kept->More;
      continue;
    }
    std::string text = definition + " " + std::to_string(note.line) + ":" +
                       std::to_string(note.column) + " " + NoteName(note.kind) + ": " + note.text;
    AddWarning(text);
    if (keep) kept->Lines.push_back(std::move(text));
  }
}

std::string WithoutErrorPrefix(const std::string& error) {
  constexpr std::string_view kError = "ERROR: ";
  return error.rfind(kError, 0) == 0 ? error.substr(kError.size()) : error;
}

// A definition that could not be opened leaves a report without bands: a
// run prints nothing of what the host meant, and the host is told.
void WarnMissingDefinition() {
  const std::string& error = State().definitionError;
  if (!error.empty()) AddWarning("El reporte no tiene bandas: " + error.substr(sizeof("ERROR:")));
}

// A strict run counts what the definition's reading warned of: the
// document would print otherwise than written. What depends on the page
// (a field past the printable area, a band taller than the page) the run
// says itself, of the page it prints on: SetPage may have mended it.
void WarnDefinitionIfStrict(TQRep& report) {
  if (!StrictMode()) return;
  AddWarnings(State().definitionWarnings);
  report.CheckedLayout.Area.reset();
}

enum class Run { Print, Preview };

// Reads the printer list again, commits the open record and points the run
// at the report's detail band; false when there is no printer to run on.
bool PrepareRun(TQRep& report, Run run) {
  TQRPrinter& printer = TQRPrinter::Instance();
  printer.Refresh();
  if (run == Run::Print && printer.HasPrinters() && !printer.Failure().empty()) {
    // Known printers, but the server did not answer now: the job would
    // only wait for it again. A preview needs no server to show the pages.
    ShowMessage(printer.Failure());
    return false;
  }
  if (!printer.HasPrinters()) {
    ShowMessage("ERROR: No hay impresora definida.");
    // The message stays as hosts know it; the last error also says why.
    if (!printer.Failure().empty())
      SetLastError("ERROR: No hay impresora definida. " +
                   printer.Failure().substr(sizeof("ERROR:")));
    return false;
  }
  FindUnmatchedPrinterAgain(report);
  WarnMissingDefinition();
  WarnDefinitionIfStrict(report);
  report.NuevoRegistro();
  report.DetalleActual = report.SigBandaDetalle(-1);
  return true;
}

// Reads the definition, then finds the printer it names: also when reading
// stopped at an error, as the statements before it still count. False when
// the file could not be opened.
bool LeaDefinicionEImpresora(TQRep& report, const std::string& definition,
                             const ReadOptions& options = {}) {
  bool opened = false;
  try {
    opened = LeaDefinicion(report, SystemFileName(definition), options);
  } catch (...) {
    ResuelvaImpresora(report);
    throw;
  }
  ResuelvaImpresora(report);
  return opened;
}

int32_t CopyOut(const std::string& text, char* buffer, int32_t size) {
  if (buffer && size > 0) {
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int32_t>(text.size());
}

}  // namespace

TQRep* ReporteActual() { return State().report.get(); }

}  // namespace kolvex

using namespace kolvex;

extern "C" {

void KOLVEX_API InitReport(const char* definition, const char* title) {
  GuardVoid(__func__, [&] {
    Library& lib = State();
    if (lib.report) {
      lib.report->LibereDatos();
      lib.report.reset();
    }
    lib.definitionError.clear();
    lib.definitionWarnings = {};
    lib.report = std::make_unique<TQRep>(SystemReportDefaults());
    TQRep& report = *lib.report;
    report.InicieDatos();
    // The current printer's index, read when a call needs it: exporting a
    // file asks no print server.
    report.PrinterSettings.FollowCurrentPrinter();
    report.PrevInitialZoom = qrZoomToWidth;
    report.ShowProgress = true;
    report.PrevShowThumbs = false;
    report.PrevShowSearch = false;
    if (definition) {
      std::vector<ReadNote> notes;
      ReadOptions options;
      options.notes = &notes;
      bool opened = false;
      // A definition read only in part prints otherwise than written too.
      const auto stopped = [&](const std::string& error) {
        WarnNotes(notes, definition, &lib.definitionWarnings);
        lib.definitionWarnings.Lines.push_back(
            std::string(definition) +
            ": la lectura termino en un error: " + WithoutErrorPrefix(error));
      };
      try {
        opened = LeaDefinicionEImpresora(report, definition, options);
      } catch (const std::exception& e) {
        stopped(e.what());
        throw;
      } catch (...) {
        stopped("Error interno");
        throw;
      }
      WarnNotes(notes, definition, &lib.definitionWarnings);
      // Still no box, as before; the last error says which file it was.
      if (!opened) {
        lib.definitionError = DefinicionNoAbre(definition);
        SetLastError(lib.definitionError);
      }
    }
    if (title && *title) report.ReportTitle = title;
    report.InstaleEventos();
  });
}

int32_t KOLVEX_API FindBand(const char* name) {
  return Guard<int32_t>(__func__, -1, [&]() -> int32_t {
    TQRep* report = ReporteActual();
    if (!report || !name) return -1;
    return report->IndiceBanda(Cut(name, kMaxName));
  });
}

int32_t KOLVEX_API ItemCount(int32_t band) {
  return Guard<int32_t>(__func__, -1, [&]() -> int32_t {
    TQRep* report = ReporteActual();
    return report ? report->NumeroItems(band) : -1;
  });
}

int32_t KOLVEX_API FindItem(int32_t band, const char* name) {
  return Guard<int32_t>(__func__, -1, [&]() -> int32_t {
    TQRep* report = ReporteActual();
    return report ? report->IndiceItem(band, name) : -1;
  });
}

int32_t KOLVEX_API ItemInfo(int32_t band, int32_t item, char* name, char* format) {
  return Guard<int32_t>(__func__, -1, [&]() -> int32_t {
    TQRep* report = ReporteActual();
    return report ? report->InfoItem(band, item, name, format) : -1;
  });
}

void KOLVEX_API AgrItem(int32_t band, int32_t item, const char* value) {
  GuardVoid(__func__, [&] {
    if (TQRep* report = ReporteActual()) report->AlmaceneItem(band, item, value);
  });
}

void KOLVEX_API NewRep(void) {
  GuardVoid(__func__, [&] {
    TQRep* report = ReporteActual();
    if (!report) return;
    report->LimpieDatos();
  });
}

void KOLVEX_API PreviewRep(void) {
  GuardVoid(__func__, [&] {
    TQRep* report = ReporteActual();
    if (report && PrepareRun(*report, Run::Preview)) PreviewReport(*report);
  });
}

void KOLVEX_API PrintRep(void) {
  GuardVoid(__func__, [&] {
    TQRep* report = ReporteActual();
    if (report && PrepareRun(*report, Run::Print)) PrintReport(*report);
  });
}

void KOLVEX_API SetPrinter(const char* mask) {
  GuardVoid(__func__, [&] {
    if (!mask) return;
    TQRPrinter& printer = TQRPrinter::Instance();
    printer.Refresh();
    // The host learns why the list may be out of date or empty (a server
    // that did not answer); the known printers can still be chosen.
    if (!printer.Failure().empty()) SetLastError(printer.Failure());
    if (!printer.HasPrinters()) return;
    const std::string asked = Cut(mask, kMaxName);
    const int index = IndiceImpresora(asked);
    printer.SelectPrinter(index, ChoiceOfMask(asked, index));
    if (TQRep* report = ReporteActual())
      report->PrinterSettings.SetPrinterIndex(printer.CurrentIndex(), printer.CurrentChoice());
    // Said now as well, for the host that checks each call; the print refuses.
    if (!asked.empty() && index < 0 && StrictMode())
      SetLastError("ERROR: Modo estricto: ninguna impresora responde a la mascara \"" + asked +
                   "\"; no se imprimira hasta que se elija una que exista");
  });
}

void KOLVEX_API SetPage(double width, double length) {
  GuardVoid(__func__, [&] {
    TQRep* report = ReporteActual();
    if (!report) return;
    report->Page.SetWidth(report->ToMM(width));
    report->Page.SetLength(report->ToMM(length, true));
    // As before, a standard paper keeps its size; the host is told so.
    const TQRPaperSize paper = report->Page.PaperSize();
    if (paper != TQRPaperSize::Custom)
      AddWarning("SetPage " + LengthText(width) + " " + LengthText(length) +
                 " no cambio la pagina: su papel es " + PaperName(paper) +
                 ", y solo un papel propio (PAPEL ancho largo) cambia de tamano");
  });
}

void KOLVEX_API SetFont(const char* name, int32_t size, int32_t color) {
  GuardVoid(__func__, [&] {
    TQRep* report = ReporteActual();
    if (!report || !name) return;
    if (*name) report->Font.Name = Cut(name, kMaxFontName);
    report->Font.Size = size;
    report->Font.Color = static_cast<TColor>(color) & 0xFFFFFF;
  });
}

int32_t KOLVEX_API AbrirCaja(const char* device, const void* data, int32_t count) {
  return Guard<int32_t>(__func__, -1, [&]() -> int32_t { return AbraCaja(device, data, count); });
}

int32_t KOLVEX_API ExportRep(const char* path, const char* format) {
  return Guard<int32_t>(__func__, -1, [&]() -> int32_t {
    TQRep* report = ReporteActual();
    if (!report) throw KolvexError("ERROR: No hay reporte");
    if (!path || !*path) throw KolvexError("ERROR: Falta la ruta del archivo");
    // No file is written for a document whose definition was never read.
    if (!State().definitionError.empty()) {
      SetLastError(State().definitionError);
      return -1;
    }
    WarnDefinitionIfStrict(*report);
    report->NuevoRegistro();
    report->DetalleActual = report->SigBandaDetalle(-1);
    return ExportReport(*report, SystemFileName(path), format ? format : "");
  });
}

void KOLVEX_API SetMessageHandler(KolvexMessageHandler handler) {
  // Also from the handler itself: the route is copied before it is called.
  Guard(
      nullptr, 0,
      [&] {
        if (handler)
          SetMessageRoute([handler](const char* text) { handler(text); });
        else
          SetMessageRoute(nullptr);
        return 0;
      },
      Outcome::kKept);
}

int32_t KOLVEX_API LastError(char* buffer, int32_t size) {
  try {
    if (*RefusedCallError()) return CopyOut(RefusedCallError(), buffer, size);
    return CopyOut(GetLastError(), buffer, size);
  } catch (...) {
    return 0;
  }
}

int32_t KOLVEX_API LastWarnings(char* buffer, int32_t size) {
  try {
    return CopyOut(WarningsText(), buffer, size);
  } catch (...) {
    return 0;
  }
}

int32_t KOLVEX_API CheckReport(const char* definition, char* buffer, int32_t size) {
  const ExclusiveCall call(__func__);
  if (call.Refused()) return -1;
  std::vector<ReadNote> notes;
  std::string error;
  try {
    WireSystem();
  } catch (...) {
    return -1;
  }
  TQRep scratch(SystemReportDefaults());
  scratch.InicieDatos();
  ClearLastError();
  ClearWarnings();
  try {
    if (!definition) throw KolvexError("ERROR: Falta el archivo de definicion");
    ReadOptions options;
    options.notes = &notes;
    if (!LeaDefinicionEImpresora(scratch, definition, options))
      throw KolvexError(DefinicionNoAbre(definition));
    WarnNotes(notes, definition);
  } catch (const std::exception& e) {
    error = e.what();
    SetLastError(error);
    WarnNotes(notes, definition ? definition : "");
  } catch (...) {
    error = "ERROR: Error interno";
    SetLastError(error);
  }
  try {
    std::string text = DescribeReport(scratch, notes);
    if (!error.empty()) text += "Reading ended: " + error + "\n";
    return CopyOut(text, buffer, size);
  } catch (...) {
    return -1;
  }
}

int32_t KOLVEX_API PrinterName(int32_t index, char* buffer, int32_t size) {
  return Guard<int32_t>(__func__, -1, [&]() -> int32_t {
    TQRPrinter& printer = TQRPrinter::Instance();
    printer.RefreshAfterFailure();
    const std::vector<std::string>& names = printer.Printers();
    if (index < 0 || static_cast<std::size_t>(index) >= names.size()) {
      // Past the end of a list that could not be read: the host learns why.
      if (!printer.Failure().empty()) SetLastError(printer.Failure());
      return -1;
    }
    return CopyOut(names[static_cast<std::size_t>(index)], buffer, size);
  });
}

int32_t KOLVEX_API DefaultPrinter(void) {
  return Guard<int32_t>(__func__, -1, [] {
    TQRPrinter& printer = TQRPrinter::Instance();
    printer.RefreshAfterFailure();
    const int index = printer.DefaultIndex();
    if (index < 0 && !printer.Failure().empty()) SetLastError(printer.Failure());
    return index;
  });
}

int32_t KOLVEX_API SetThermal(int32_t dpi, int32_t dots) {
  return Guard<int32_t>(__func__, -1, [&]() -> int32_t {
    TQRep* report = ReporteActual();
    if (!report) throw KolvexError("ERROR: No hay reporte");
    if (dpi < -1)
      throw KolvexError("ERROR: Resolucion de impresora termica no valida: " + std::to_string(dpi) +
                        " ppp");
    ThermalPrinter printer;
    printer.Use = dpi > 0 ? ThermalUse::Always : dpi == 0 ? ThermalUse::Auto : ThermalUse::Never;
    if (dpi > 0) printer.Dpi = dpi;
    printer.Dots = dots;
    CheckThermalPrinter(printer);
    report->Thermal = printer;
    return 0;
  });
}

int32_t KOLVEX_API SetStrict(int32_t on) {
  return Guard<int32_t>(
      __func__, StrictMode() ? 1 : 0,
      [&]() -> int32_t { return SelectStrictMode(on != 0) ? 1 : 0; }, Outcome::kKept);
}

int32_t KOLVEX_API SetCodePage(int32_t codePage) {
  return Guard<int32_t>(
      __func__, CurrentCodePage(), [&]() -> int32_t { return SelectCodePage(codePage); },
      Outcome::kKept);
}

}  // extern "C"
