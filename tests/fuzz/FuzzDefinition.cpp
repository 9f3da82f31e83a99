// The definition reader, and the run and layout of what it read: whatever the
// bytes, reading ends with a consistent report or the library's own error, the
// report lays out, and its pages survive the saved-report format.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "engine/Layout.h"
#include "engine/Messages.h"
#include "engine/SavedReport.h"
#include "engine/SystemServices.h"
#include "engine/TextMetrics.h"
#include "model/RepDef.h"
#include "parser/ReaderState.h"
#include "parser/RepParser.h"
#include "parser/ReportStatements.h"

namespace kolvex::fuzz {
namespace {

// Every character 2 mm wide: the layout is what is fuzzed, not the font system.
class FixedPitchMetrics : public TextMetrics {
 public:
  FontMetrics Metrics(const PageFont&) override { return {4, 1, 5}; }
  double Width(const PageFont&, std::string_view utf8) override {
    double n = 0;
    for (char c : utf8)
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n * 2;
  }
  PageRect Ink(const PageFont& font, std::string_view utf8) override {
    return {0, -4, Width(font, utf8), 5};  // the whole cell
  }
};

// A definition that asks for more pages than this with no data is not worth following.
constexpr std::size_t kMaxPages = 64;

void LayOut(TQRep& report) {
  report.InstaleEventos();
  report.NuevoRegistro();
  report.DetalleActual = report.SigBandaDetalle(-1);
  FixedPitchMetrics metrics;
  std::vector<Page> pages;
  DocumentTotals totals = LayOutReport(report, metrics, [&pages](Page&& page) {
    if (pages.size() == kMaxPages) throw KolvexError("ERROR: fuzz: too many pages");
    pages.push_back(std::move(page));
  });
  KOLVEX_FUZZ_CHECK(totals.PageCount == static_cast<int>(pages.size()));
  SavedDocument back = DecodeReport(EncodeReport(PageList(pages), totals));
  KOLVEX_FUZZ_CHECK(back.Pages.size() == pages.size());
}

}  // namespace
}  // namespace kolvex::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kolvex;
  // No CUPS behind the printer names a definition chooses, no message box or
  // line on standard error, and pictures checked, not decoded: the decoders
  // have targets of their own.
  SystemServices services;
  services.ListPrinters = [] {
    return PrinterList{{"PDF", "Termica Epson TM-T20", "Laser Oficina"}, 0};
  };
  services.ShowMessageBox = [](const std::string&) { return false; };
  InstallSystemServices(std::move(services));
  SetMessageRoute([](const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kolvex;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TQRep report;
  report.InicieDatos();
  std::vector<ReadNote> notes;
  bool complete = true;
  try {
    ReaderState state(text, ReadOptions{&notes, 1000});
    state.SigToken();
    LeaReporte(report, state);
  } catch (const KolvexError& e) {
    fuzz::CheckError(e);
    complete = false;
  }
  for (const TQRBand* band : report.Bands()) {
    KOLVEX_FUZZ_CHECK(band->Owner() == &report);
    for (const TQRPrintable* field : band->Controls()) KOLVEX_FUZZ_CHECK(field->Parent() == band);
  }
  KOLVEX_FUZZ_CHECK(notes.size() <= 1000 + 1);
  for (const ReadNote& note : notes) KOLVEX_FUZZ_CHECK(note.line >= 1 && note.column >= 1);
  if (complete) {
    try {
      fuzz::LayOut(report);
    } catch (const KolvexError& e) {
      fuzz::CheckError(e);
    }
  }
  report.LibereDatos();
  return 0;
}
