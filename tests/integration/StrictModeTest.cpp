// Strict mode as a host that prints fiscal receipts uses it: exactly this,
// or nothing. Through the public header, with no printer and no screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LoadedLibraryFixture.h"

namespace {

namespace fs = std::filesystem;

// One row of the table below. WritesExactlyTheDocumentOrNothing runs it against a file that
// already exists, so pages tells which half applies: -1 means the old file must survive, 1 means
// it must be replaced.
struct StrictCase {
  const char* name;
  bool strict;
  const char* definition;  // after "MEDIDA MILIMETROS PAPEL 80 100\n"
  const char* value;       // for the first field of the first band
  const char* format;      // also the file's extension
  // Above 0 the test calls SetThermal(203, dots) before adding the value.
  int dots;                // a receipt printer's head; 0: none
  int pages;               // what ExportRep returns
  const char* warning;     // part of LastWarnings; empty: none
};

// googletest finds this by overload and shows the case's name in a failure; without it, it would
// dump the struct's raw bytes.
void PrintTo(const StrictCase& c, std::ostream* out) { *out << c.name; }

class StrictMode : public kolvex_host::LoadedLibraryFixture<::testing::TestWithParam<StrictCase>> {
 protected:
  static void SetUpTestSuite() { LoadLibrary("kolvex-strict-"); }
  // The library is the process's: the next suite starts as a host would.
  void TearDown() override { lib->SetStrict(0); }

  // Binary, so the comparison sees the bytes on disk. A file that cannot be opened reads as an
  // empty string, which also differs from the old document.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// The order matters: old file, strict setting, definition, printer head, value, export. Warnings
// are checked in both outcomes; the error, the last message and the file's content depend on the
// sign of pages.
TEST_P(StrictMode, WritesExactlyTheDocumentOrNothing) {
  const StrictCase& c = GetParam();
  const fs::path out = dir / (std::string(c.name) + "." + c.format);
  // The temporary stream closes at the end of the statement, so the old text is on disk before the
  // export looks at the path.
  std::ofstream(out, std::ios::binary) << "the old document";
  lib->SetStrict(c.strict ? 1 : 0);
  lib->InitReport(
      Write("strict.def", std::string("MEDIDA MILIMETROS PAPEL 80 100\n") + c.definition).c_str(),
      nullptr);
  if (c.dots > 0) {
    ASSERT_EQ(lib->SetThermal(203, c.dots), 0);
  }
  lib->AgrItem(0, 0, c.value);
  EXPECT_EQ(lib->ExportRep(out.c_str(), c.format), c.pages) << lib->Error();
  const std::string warnings = lib->Warnings();
  // An empty expectation needs its own branch: find("") succeeds on any string and would let
  // unexpected warnings pass.
  if (*c.warning) {
    EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
  } else {
    EXPECT_EQ(warnings, "");
  }
  if (c.pages < 0) {
    // Each warning is one line, so the line breaks give the number the error must state. This
    // holds while a case stays under the cap on kept warnings, tested further down.
    const std::string count = std::to_string(std::count(warnings.begin(), warnings.end(), '\n'));
    // The search stops at the stem "aviso", which fits both "1 aviso" and "2 avisos".
    EXPECT_EQ(lib->Error().rfind("ERROR: Modo estricto: " + count + " aviso", 0), 0u)
        << lib->Error();
    EXPECT_NE(lib->Error().find("no se escribio " + out.string()), std::string::npos);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), lib->Error());  // as every failed export is shown
    EXPECT_EQ(Read(out), "the old document");
  } else {
    EXPECT_EQ(lib->Error(), "");
    EXPECT_NE(Read(out), "the old document");
  }
}

// The field is 10 mm wide: "un texto mucho mas ancho" does not fit and is cut, while "corto" does.
constexpr const char* kCut = "BANDA D DETALLE ALTO 4 CAMPO A ANCHO 10 ALTO 4\n";
constexpr const char* kCutText = "Texto cortado en el campo A de la banda D";

// The name becomes both the test's name and the output file's, so it must be unique and made of
// letters, digits or underscores. In the thermal case 384 dots at 203 per inch are about 48 mm,
// and text set right in a 70 mm field ends beyond that.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrictMode,
    ::testing::Values(
        StrictCase{"CutTextWritesNoPdf", true, kCut, "un texto mucho mas ancho", "pdf", 0, -1,
                   kCutText},
        StrictCase{"CutTextWritesNoPng", true, kCut, "un texto mucho mas ancho", "png", 0, -1,
                   kCutText},
        StrictCase{"CutTextWritesNoSavedReport", true, kCut, "un texto mucho mas ancho", "kvx", 0,
                   -1, kCutText},
        StrictCase{"CleanDocumentIsWritten", true, kCut, "corto", "pdf", 0, 1, ""},
        StrictCase{"BadBarcodeWritesNothing", true,
                   "BANDA D DETALLE ALTO 10 CAMPO C BARRAS TIPO EAN13 ANCHO 40 ALTO 10\n", "123",
                   "pdf", 0, -1, "Codigo de barras no dibujado"},
        StrictCase{"SkippedWordOfTheDefinitionWritesNothing", true,
                   "BANDA D DETALLE ALTO 4 SOBRA CAMPO A ANCHO 40 ALTO 4\n", "corto", "pdf", 0, -1,
                   "omitido: SOBRA"},
        StrictCase{"DefinitionReadInPartWritesNothing", true,
                   "BANDA D DETALLE ALTO 4 CAMPO A ANCHO 40 ALTO 4\nBANDA E TITULO ALTO 1.2.3\n",
                   "corto", "pdf", 0, -1, "la lectura termino en un error"},
        StrictCase{"InkPastTheHeadSendsNoReceipt", true,
                   "BANDA D DETALLE ALTO 6 CAMPO A ANCHO 70 ALTO 6 JUSTIFICACION DERECHA\n",
                   "TOTAL 12.50", "escpos", 384, -1,
                   "Lo impreso fuera de los 384 puntos de la impresora termica"},
        StrictCase{"OffACutTextIsWrittenWithItsWarning", false, kCut, "un texto mucho mas ancho",
                   "pdf", 0, 1, kCutText},
        StrictCase{"OffASkippedWordIsNoWarningOfTheExport", false,
                   "BANDA D DETALLE ALTO 4 SOBRA CAMPO A ANCHO 40 ALTO 4\n", "corto", "pdf", 0, 1,
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

class StrictHost : public kolvex_host::LoadedLibraryFixture<::testing::Test> {
 protected:
  static void SetUpTestSuite() { LoadLibrary("kolvex-strict-host-"); }
  void TearDown() override { lib->SetStrict(0); }
};

// The setting comes back as 0 or 1 whatever was passed: after SetStrict(7) the next call returns
// 1. None of the four calls may replace the error recorded before them.
TEST_F(StrictHost, ReturnsThePreviousSettingAndKeepsTheLastError) {
  lib->AgrItem(99, 0, "x");  // no report: nothing, no error
  lib->InitReport(Write("s.def", "BANDA D DETALLE CAMPO A").c_str(), nullptr);
  // With a report loaded, the same call on a band that does not exist does record an error, which
  // the last line compares.
  lib->AgrItem(99, 0, "x");
  const std::string error = lib->Error();
  ASSERT_FALSE(error.empty());
  EXPECT_EQ(lib->SetStrict(1), 0);
  EXPECT_EQ(lib->SetStrict(7), 1);
  EXPECT_EQ(lib->SetStrict(0), 1);
  EXPECT_EQ(lib->SetStrict(0), 0);
  EXPECT_EQ(lib->Error(), error);
}

// The definition's warnings past the hundred a call keeps still count, and
// each strict run says them again.
TEST_F(StrictHost, EveryWarningOfTheDefinitionCountsPastTheCap) {
  std::string definition = "MEDIDA MILIMETROS PAPEL 80 100 BANDA D DETALLE ALTO 4";
  for (int i = 0; i < 150; ++i) definition += " SOBRA";
  definition += " CAMPO A ANCHO 40 ALTO 4\n";
  lib->InitReport(Write("muchos.def", definition).c_str(), nullptr);
  lib->AgrItem(0, 0, "corto");
  lib->SetStrict(1);
  const fs::path out = dir / "muchos.pdf";
  // The second run shows that the count neither grows to 300 nor drops to 0 when the same report
  // is exported again.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(lib->ExportRep(out.c_str(), "pdf"), -1);
    EXPECT_EQ(lib->Error().rfind("ERROR: Modo estricto: 150 avisos, no se escribio", 0), 0u)
        << lib->Error();
    const std::string warnings = lib->Warnings();
    // 100 kept warnings and one closing line make 101; that line accounts for the other 150 - 100
    // = 50.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 101) << warnings;
    EXPECT_NE(warnings.find("AVISO: y 50 avisos mas no guardados\n"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(out));
  // Turning strict mode off is enough to write the same report; it is not read again.
  lib->SetStrict(0);
  EXPECT_EQ(lib->ExportRep(out.c_str(), "pdf"), 1) << lib->Error();
}

// A field past the definition's own paper is told at reading; a strict run
// judges it on the page it prints on, which SetPage may have widened.
TEST_F(StrictHost, APageMendedBySetPageIsNoMistakeOfTheRun) {
  // The field starts at 70 mm and is 20 mm wide, so it ends at 90: past the 80 mm of the
  // definition's paper, but inside the 100 mm set later.
  lib->SetStrict(1);
  lib->InitReport(Write("ancho.def",
                        "MEDIDA MILIMETROS PAPEL 80 100 MARGEN 0 0 0 0\n"
                        "BANDA D DETALLE ALTO 4 CAMPO A MARGEN 70 0 ANCHO 20 ALTO 4\n")
                      .c_str(),
                  nullptr);
  EXPECT_NE(lib->Warnings().find("campo fuera del area imprimible"), std::string::npos)
      << lib->Warnings();
  lib->AgrItem(0, 0, "1");
  const fs::path out = dir / "ancho.pdf";
  EXPECT_EQ(lib->ExportRep(out.c_str(), "pdf"), -1);  // on its own paper it is cut
  // The first letter is left out so that the text matches with a capital or a small c.
  EXPECT_NE(lib->Warnings().find("ampo fuera del area imprimible"), std::string::npos)
      << lib->Warnings();
  EXPECT_FALSE(fs::exists(out));
  // The item added earlier is still there after the page changes, so the export needs no new data.
  lib->SetPage(100, 100);
  EXPECT_EQ(lib->ExportRep(out.c_str(), "pdf"), 1) << lib->Error() << lib->Warnings();
  EXPECT_EQ(lib->Warnings(), "");
}

}  // namespace
