// What the host is told through LastWarnings: every source gives its warning,
// a clean document gives none, and the cap holds however many values warn.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "DefinitionFixture.h"
#include "FakeSystem.h"
#include "PictureFixtures.h"
#include "engine/Messages.h"
#include "engine/QRPrinter.h"
#include "engine/TextEncoding.h"
#include "engine/Warnings.h"
#include "kolvex.h"
#include "lib/SystemWiring.h"

namespace kolvex {
namespace {

using testing::TempDir;

// Splits at each newline. A trailing newline adds no empty last line, because begin then equals
// the size and the loop ends: "a\nb\n" gives two lines, and an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = text.find('\n', begin);
    // A last line without its newline runs to the end of the text; begin then passes the size,
    // which also ends the loop.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

TEST(WarningCollector, KeepsAHundredThenCountsTheRest) {
  ClearWarnings();
  for (int i = 0; i < 250; ++i) {
    // The check comes before the text is built, so past the cap a warning costs only a count. Here
    // values 0 to 99 are stored and the other 150 are only counted.
    if (WarningWanted())
      AddWarning("valor " + std::to_string(i));
    else
      CountWarning();
  }
  const std::vector<std::string> lines = Lines(WarningsText());
  // One line more than the cap, for the closing count. Fatal on purpose: front() and the index
  // below need the lines to be there.
  ASSERT_EQ(lines.size(), kMaxWarnings + 1);
  EXPECT_EQ(lines.front(), "AVISO: valor 0");
  EXPECT_EQ(lines[kMaxWarnings - 1], "AVISO: valor 99");
  EXPECT_EQ(lines.back(), "AVISO: y 150 avisos mas no guardados");
  // Clearing has to drop the count as well as the texts, so that a full collector wants warnings
  // again. It also leaves nothing behind for the next test, as the collector is shared.
  ClearWarnings();
  EXPECT_EQ(WarningsText(), "");
  EXPECT_TRUE(WarningWanted());
}

// Only the text is compared: the repeat adds neither a second line nor a closing count, and the
// order of first arrival is kept.
TEST(WarningCollector, AWarningGivenTwiceIsKeptOnce) {
  ClearWarnings();
  AddWarning("igual");
  AddWarning("igual");
  AddWarning("otro");
  EXPECT_EQ(WarningsText(), "AVISO: igual\nAVISO: otro\n");
  ClearWarnings();
}

TEST(WarningCollector, ValuesShowAtMostFortyCharactersOfTheirCodePage) {
  // The selected code page outlives the test, so the previous one is kept here and put back at the
  // end.
  const int previous = SelectCodePage(1252);
  EXPECT_EQ(WarningValue("corto"), "corto");
  EXPECT_EQ(WarningValue(std::string(40, 'x')), std::string(40, 'x'));
  EXPECT_EQ(WarningValue(std::string(41, 'x')), std::string(40, 'x') + "...");
  // One byte, one character: a euro sign of 1252 is not a UTF-8 trail.
  EXPECT_EQ(WarningValue(std::string(39, 'x') + "\x80\x80"), std::string(39, 'x') + "\x80...");
  // In UTF-8 the limit still counts characters, not bytes: each euro sign takes three bytes.
  SelectCodePage(65001);
  const std::string euros = [] {
    std::string s;
    for (int i = 0; i < 41; ++i) s += "\xE2\x82\xAC";
    return s;
  }();
  // 41 signs are 123 bytes; the cut falls after 120, between two characters. A cut at 40 bytes
  // would leave a third of a sign at the end.
  EXPECT_EQ(WarningValue(euros), euros.substr(0, 40 * 3) + "...");
  SelectCodePage(previous);
}

// The exports install the system's services once, at their first call: done
// before the fake printers go in, so that the exports keep them.
struct WiredSystem {
  WiredSystem() { WireSystem(); }
};

// The library as a host drives it, with printers of its own.
class LastWarningsTest : public ::testing::Test, private WiredSystem {
 protected:
  // A base is constructed before the members, so WireSystem has already run when system_ is built.
  // Moving the wiring into this body would reverse that order.
  LastWarningsTest() {
    // The first printer, PDF, is the default that the expected warnings name when a mask matches
    // nothing.
    system_.SetPrinters({"PDF", "Termica"});
    SetMessageHandler(Quiet);
  }
  // The body runs before the members are destroyed, so both calls are made while the fake printers
  // and the directory still exist.
  ~LastWarningsTest() override {
    SetMessageHandler(nullptr);
    InitReport(nullptr, nullptr);
  }

  // Drops the message it is handed; the tests read errors back through GetLastError and LastError.
  static void KOLVEX_API Quiet(const char*) {}

  std::string Definition(const std::string& text) {
    // The file name is fixed, so each call replaces the text written by the one before, and the
    // paths returned within one test are equal.
    const std::string path = dir_ / "doc.def";
    WriteFile(path, text);
    return path;
  }
  static void WriteFile(const std::string& path, const std::string& text) {
    // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
    // statement, so the file is complete before InitReport opens it.
    std::ofstream(path, std::ios::binary) << text;
  }

  // band, field, value: one record per value of a detail band.
  using Values = std::vector<std::tuple<std::string, std::string, std::string>>;
  static void Feed(const Values& values) {
    for (const auto& [band, field, value] : values) {
      const int32_t b = FindBand(band.c_str());
      // A fatal assertion in a helper leaves only the helper: the remaining records are not fed,
      // but the calling test goes on.
      ASSERT_GE(b, 0) << band;
      const int32_t item = FindItem(b, field.c_str());
      ASSERT_GE(item, 0) << field;
      AgrItem(b, item, value.c_str());
    }
  }

  static std::string Warnings() {
    // With no buffer the call only reports the length, without the closing null. Asking does not
    // clear the warnings, so the second call can still fetch them.
    const int32_t length = LastWarnings(nullptr, 0);
    std::string text(static_cast<std::size_t>(length), '\0');
    // The capacity counts the closing null, which lands on the string's own terminator just past
    // its last character.
    EXPECT_EQ(LastWarnings(text.data(), length + 1), length);
    return text;
  }

  int32_t Export() { return ExportRep((dir_ / "doc.pdf").c_str(), "pdf"); }

  FakeSystem system_;
  TempDir dir_;
};

// When the warning is given: where the definition is read, where a printer is
// chosen by mask, or where the document runs.
enum class When { kInitReport, kSetPrinter, kExport };

struct WarningCase {
  const char* name;
  const char* definition;  // after "MEDIDA MILIMETROS PAPEL 100 200\n"
  // Fed in this order, which matters for sub-details: their records have to follow the master's.
  std::vector<std::tuple<std::string, std::string, std::string>> values;
  When when;
  const char* warning;  // the whole line after "AVISO: "; {DEF} stands for the definition's path
};

class EachSource : public LastWarningsTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(EachSource, GivesItsWarningAndNothingElse) {
  const WarningCase& c = GetParam();
  const std::string path =
      Definition(std::string("MEDIDA MILIMETROS PAPEL 100 200\n") + c.definition);
  InitReport(path.c_str(), nullptr);
  // Read at once, because a later call into the library discards them; for a kInitReport case this
  // copy is the one compared at the end.
  std::string warnings = Warnings();
  if (c.when != When::kInitReport) {
    // A warning due at a later stage must not show up when the definition is read.
    EXPECT_EQ(warnings, "");
  }
  if (c.when == When::kSetPrinter) {
    SetPrinter("Nada*");
    warnings = Warnings();
  }
  // Cases without values feed nothing here, so the copy already taken stays the one to compare.
  Feed(c.values);
  if (c.when == When::kExport) {
    // A warning does not make the export fail: the file is still written.
    ASSERT_EQ(Export(), 1);
    warnings = Warnings();
  }
  std::string expected = std::string("AVISO: ") + c.warning + "\n";
  // The path lies in a temporary directory and is known only at run time, so the table carries a
  // mark of five characters in its place.
  if (const std::size_t at = expected.find("{DEF}"); at != std::string::npos)
    expected.replace(at, 5, path);
  // The whole text is compared, so an extra warning from any other source fails the case too.
  EXPECT_EQ(warnings, expected);
  // The next call starts without them.
  FindBand("DET");
  EXPECT_EQ(LastWarnings(nullptr, 0), 0);
}

// Each value breaks one rule by as little as it can. 4006381333932 has a wrong last digit, since
// 89, the weighted sum of the first twelve, calls for a 1. The 2954 bytes are one more than the
// largest QR code holds at its lowest correction level. In the sub-detail case the two SUB records
// come before their master, and the DET record after them is reported as not printed either.
const WarningCase kSources[] = {
    {"TextWiderThanItsField",
     "BANDA DET DETALLE ALTO 4 CAMPO CANT ANCHO 6 ALTO 4 JUSTIFICACION DERECHA",
     {{"DET", "CANT", "1000"}, {"DET", "CANT", "1"}, {"DET", "CANT", "123.456,78"}},
     When::kExport,
     "Texto cortado en el campo CANT de la banda DET: 2 valores, el primero en la pagina 1: "
     "\"1000\""},
    {"TextBelowItsFieldsHeight",
     "BANDA DET DETALLE ALTO 5 CAMPO NOTA ANCHO 80 ALTO 5",
     {{"DET", "NOTA", "linea uno\r\nlinea dos"}},
     When::kExport,
     "Texto cortado en el campo NOTA de la banda DET: 1 valor, el primero en la pagina 1: "
     "\"linea uno\\r\\nlinea dos\""},
    {"BarcodeOfAWrongLength",
     "BANDA DET DETALLE ALTO 10 CAMPO COD BARRAS TIPO EAN13 ANCHO 40 ALTO 10",
     {{"DET", "COD", "123"}},
     When::kExport,
     "Codigo de barras no dibujado en el campo COD de la banda DET, pagina 1: \"123\" (longitud "
     "3, que EAN-13 no admite)"},
    {"BarcodeWithAWrongCheckDigit",
     "BANDA DET DETALLE ALTO 10 CAMPO COD BARRAS TIPO EAN13 ANCHO 40 ALTO 10",
     {{"DET", "COD", "4006381333932"}},
     When::kExport,
     "Codigo de barras no dibujado en el campo COD de la banda DET, pagina 1: \"4006381333932\" "
     "(digito de control incorrecto)"},
    {"BarcodeCharacterOutsideTheSymbology",
     "BANDA DET DETALLE ALTO 10 CAMPO COD BARRAS TIPO CODIGO39 ANCHO 60 ALTO 10",
     {{"DET", "COD", "AB~C"}},
     When::kExport,
     "Codigo de barras no dibujado en el campo COD de la banda DET, pagina 1: \"AB~C\" (caracter "
     "U+007E, que Codigo 39 no codifica)"},
    {"QrValueTooLong",
     "BANDA DET DETALLE ALTO 40 CAMPO Q BARRAS TIPO QRL ANCHO 40 ALTO 40",
     {{"DET", "Q", std::string(2954, 'a')}},
     When::kExport,
     "Codigo de barras no dibujado en el campo Q de la banda DET, pagina 1: "
     "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\" (demasiado largo para un codigo QR: 2954 "
     "bytes)"},
    {"SubDetailRecordsBeforeTheirMaster",
     "BANDA DET DETALLE ALTO 4 CAMPO A ANCHO 20 ALTO 4\n"
     "BANDA SUB SUBDETALLE MASTER DET ALTO 4 CAMPO S ANCHO 20 ALTO 4",
     {{"SUB", "S", "antes"}, {"SUB", "S", "de su maestro"}, {"DET", "A", "maestro"}},
     When::kExport,
     "3 registros no se imprimieron: 1 de la banda DET, 2 de la banda SUB (los de un sub-detalle "
     "van despues de su registro maestro; solo se imprime la primera banda de detalle)"},
    {"RecordsOfASecondDetailBand",
     "BANDA DET DETALLE ALTO 4 CAMPO A ANCHO 20 ALTO 4\n"
     "BANDA OTRA DETALLE ALTO 4 CAMPO B ANCHO 20 ALTO 4",
     {{"DET", "A", "uno"}, {"OTRA", "B", "dos"}},
     When::kExport,
     "1 registro no se imprimio: 1 de la banda OTRA (los de un sub-detalle van despues de su "
     "registro maestro; solo se imprime la primera banda de detalle)"},
    {"SetPrinterMaskMatchingNothing",
     "BANDA DET DETALLE ALTO 4 CAMPO A",
     {},
     When::kSetPrinter,
     "Ninguna impresora responde a la mascara \"Nada*\": se usa la predeterminada, PDF"},
    {"DefinitionPrinterMaskMatchingNothing",
     "IMPRESORA 'Ninguna*' BANDA DET DETALLE",
     {},
     When::kInitReport,
     "Ninguna impresora responde a la mascara \"Ninguna*\": se usa la predeterminada, PDF"},
    {"SkippedToken",
     "BANDA DET DETALLE ALTO 4 SOBRA",
     {},
     When::kInitReport,
     "{DEF} 2:26 omitido: SOBRA"},
    {"UnitThatNamesNothing",
     "MEDIDA MILIMETRO BANDA DET DETALLE",
     {},
     When::kInitReport,
     "{DEF} 2:8 palabra desconocida: MEDIDA MILIMETRO, se usa PULGADAS"},
    {"BarcodeKindThatNamesNothing",
     "BANDA DET DETALLE ALTO 16 CAMPO Q BARRAS TIPO QRX",
     {},
     When::kInitReport,
     "{DEF} 2:47 palabra desconocida: TIPO QRX, se usa CODIGO39"},
};

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Warnings, EachSource, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

// A value's control characters would split one warning into lines that
// pass for warnings of their own; accents of either code page are kept.
struct EscapeCase {
  const char* name;
  int codePage;
  const char* value;
  const char* shown;  // between the warning's quotes
};

class ControlCharacters : public LastWarningsTest,
                          public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(ControlCharacters, StayOnTheirWarningsLine) {
  const EscapeCase& c = GetParam();
  // Selected before the value is fed, since the same bytes are read differently under each code
  // page.
  const int previous = SetCodePage(c.codePage);
  const std::string path = Definition(
      "MEDIDA MILIMETROS PAPEL 100 200 BANDA DET DETALLE ALTO 4 CAMPO NOTA ANCHO 80 ALTO 4");
  InitReport(path.c_str(), nullptr);
  // The field is one line high, so the value's second line falls below it. That cut is what brings
  // the value into a warning.
  Feed({{"DET", "NOTA", c.value}});
  ASSERT_EQ(Export(), 1);
  EXPECT_EQ(
      Warnings(),
      std::string("AVISO: Texto cortado en el campo NOTA de la banda DET: 1 valor, el primero "
                  "en la pagina 1: \"") +
          c.shown + "\"\n");
  SetCodePage(previous);
}

// A backslash in the value is doubled, so a typed \n and a real newline stay distinct in the
// warning. The literals are split after \x01 because a hex escape takes every hex digit that
// follows, and the d of "dos" is one.
const EscapeCase kEscapes[] = {
    {"Windows1252", 1252,
     "Ca\xE9\n\tuno\x01"
     "dos\x7F\\n\"",
     "Ca\xE9\\n\\tuno\\x01dos\\x7F\\\\n\\\""},
    {"Utf8", 65001, "Caf\xC3\xA9\r\nB\x1B", "Caf\xC3\xA9\\r\\nB\\x1B"},
};

INSTANTIATE_TEST_SUITE_P(Warnings, ControlCharacters, ::testing::ValuesIn(kEscapes),
                         [](const auto& info) { return std::string(info.param.name); });

// A text that is no value (a printer's mask) is held to one line as well.
TEST_F(LastWarningsTest, AMaskWithANewlineIsOneWarningLine) {
  const std::string path = Definition("MEDIDA MILIMETROS PAPEL 100 200 BANDA DET DETALLE");
  InitReport(path.c_str(), nullptr);
  // The part after the newline begins with the warnings' own prefix, so unescaped it would read as
  // a second warning.
  SetPrinter("Nada\nAVISO: *");
  EXPECT_EQ(Warnings(),
            "AVISO: Ninguna impresora responde a la mascara \"Nada\\nAVISO: *\": se usa la "
            "predeterminada, PDF\n");
}

// Strict mode: the printer a mask names is there or nothing prints, and a
// preview that warned opens no window. No call here reaches a print server.
TEST_F(LastWarningsTest, StrictModeRefusesAMaskThatMatchedNothingAndAPreviewThatWarned) {
  // SetStrict returns the previous setting: 0 here, and 1 when the last line of the test switches
  // it off again.
  ASSERT_EQ(SetStrict(1), 0);
  const std::string clean = Definition(
      "MEDIDA MILIMETROS PAPEL 100 200 BANDA DET DETALLE ALTO 4 CAMPO A ANCHO 20 ALTO 4");
  const std::string refused =
      "ERROR: Modo estricto: ninguna impresora responde a la mascara \"Nada*\", no se imprimio "
      "nada";
  struct Case {
    const char* what;
    bool before;  // SetPrinter before InitReport, else after
  };
  // Both orders must end in the same refusal, so a mask that failed before InitReport has to be
  // remembered through it.
  for (const Case c :
       {Case{"SetPrinter after InitReport", false}, Case{"SetPrinter before InitReport", true}}) {
    SCOPED_TRACE(c.what);
    const auto setPrinter = [] {
      SetPrinter("Nada*");
      // A search from the end limited to position 0 is a test for a prefix. The error is already
      // set by SetPrinter, before anything is printed.
      EXPECT_EQ(GetLastError().rfind("ERROR: Modo estricto: ninguna impresora responde", 0), 0u)
          << GetLastError();
    };
    if (c.before) setPrinter();
    InitReport(clean.c_str(), nullptr);
    if (!c.before) setPrinter();
    Feed({{"DET", "A", "x"}});
    PrintRep();
    EXPECT_EQ(GetLastError(), refused);
    SetPrinter("");  // the default, named so: no mask left unmatched
  }

  // The definition's printer is not here: a print is refused, a file is not
  // a print and is written.
  const std::string named = Definition(
      "MEDIDA MILIMETROS PAPEL 100 200 IMPRESORA 'Nada*' BANDA DET DETALLE ALTO 4 CAMPO A ANCHO 20 "
      "ALTO 4");
  InitReport(named.c_str(), nullptr);
  Feed({{"DET", "A", "x"}});
  PrintRep();
  EXPECT_EQ(GetLastError(), refused);
  // Exported straight after the refused print, with no new InitReport or Feed: the refusal leaves
  // the report and its records usable.
  EXPECT_EQ(Export(), 1) << GetLastError();

  InitReport(clean.c_str(), nullptr);
  // Much wider than the field's 20 mm, so running the document for the preview gives one warning.
  Feed({{"DET", "A", "un texto mucho mas ancho que su campo"}});
  PreviewRep();
  EXPECT_EQ(GetLastError(),
            "ERROR: Modo estricto: 1 aviso, no se muestra la vista previa (LastWarnings dice "
            "cuales)");
  // The refusal does not use up the warnings: they can still be read after the error that counts
  // them.
  EXPECT_NE(Warnings().find("Texto cortado en el campo A"), std::string::npos) << Warnings();
  EXPECT_EQ(SetStrict(0), 1);
}

// Every source present, every value as it should be: not a word.
TEST_F(LastWarningsTest, ACleanDocumentGivesNone) {
  const std::string path = Definition(
      "MEDIDA MILIMETROS PAPEL 100 200 IMPRESORA 'Term*'\n"
      "BANDA DET DETALLE ALTO 12\n"
      "  CAMPO CANT ANCHO 20 ALTO 5 JUSTIFICACION DERECHA\n"
      "  CAMPO COD BARRAS TIPO EAN13 MARGEN 25 0 ANCHO 40 ALTO 12\n"
      "BANDA SUB SUBDETALLE MASTER DET ALTO 5 CAMPO S ANCHO 40 ALTO 5\n");
  InitReport(path.c_str(), nullptr);
  EXPECT_EQ(Warnings(), "");
  SetPrinter("PDF");
  EXPECT_EQ(Warnings(), "");
  // The amounts that were cut in a 6 mm field fit in 20 mm, and the SUB record follows its master.
  // The last code has 12 digits, a length the EAN-13 field also takes, with a correct check digit
  // of 2.
  Feed({{"DET", "CANT", "1000"},
        {"DET", "COD", "4006381333931"},
        {"SUB", "S", "linea"},
        {"DET", "CANT", "123.456,78"},
        {"DET", "COD", "036000291452"}});
  ASSERT_EQ(Export(), 1);
  EXPECT_EQ(Warnings(), "");
  EXPECT_EQ(LastError(nullptr, 0), 0);
}

// A cut is judged to one dot of the output made: descenders about 0.19 mm
// below their field are lost on a PDF and a fine PNG, not on a PNG too
// coarse to show that much; "Pan" beside them loses nothing anywhere.
TEST_F(LastWarningsTest, ACutIsJudgedToADotOfTheOutput) {
  const std::string path = Definition(
      "MEDIDA MILIMETROS PAPEL 100 200 FUENTE Arial 10\n"
      "BANDA DET DETALLE ALTO 4 CAMPO T ANCHO 40 ALTO 3.75 CAMPO P MARGEN 50 0 ANCHO 40 ALTO 3.4");
  struct OutputCase {
    const char* file;
    const char* format;
    bool cut;
  };
  // A dot is about 0.04 mm at 600 dots per inch and 0.51 mm at 50, so an overhang of 0.19 mm is
  // several dots on the first and under half a dot on the second.
  for (const OutputCase& c :
       {OutputCase{"doc.pdf", "pdf", true}, OutputCase{"doc.png", "png:600", true},
        OutputCase{"doc.png", "png:50", false}}) {
    SCOPED_TRACE(c.format);
    // Each output starts from a fresh report, so the records are fed again and the count stays at
    // 1 value.
    InitReport(path.c_str(), nullptr);
    Feed({{"DET", "T", "gjpqy"}, {"DET", "P", "Pan"}});
    ASSERT_EQ(ExportRep((dir_ / c.file).c_str(), c.format), 1);
    EXPECT_EQ(Warnings(), c.cut ? "AVISO: Texto cortado en el campo T de la banda DET: 1 valor, el "
                                  "primero en la pagina 1: \"gjpqy\"\n"
                                : "");
  }
}

// Cut texts are gathered by field into one line with a count and the first value, so they do not
// use up the cap as barcodes do.
TEST_F(LastWarningsTest, AHundredThousandCutValuesAreOneWarning) {
  const std::string path =
      Definition("MEDIDA MILIMETROS PAPEL 100 0 BANDA DET DETALLE ALTO 1 CAMPO N ANCHO 3 ALTO 1");
  InitReport(path.c_str(), nullptr);
  const int32_t det = FindBand("DET");
  // The band is looked up once and the field is given by its index, 0 for the band's only field,
  // which saves two searches by name per record.
  for (int i = 0; i < 100000; ++i) AgrItem(det, 0, "12345678");
  ASSERT_EQ(ExportRep((dir_ / "doc.kvx").c_str(), "kvx"), 1);
  EXPECT_EQ(Warnings(),
            "AVISO: Texto cortado en el campo N de la banda DET: 100000 valores, el primero en la "
            "pagina 1: \"12345678\"\n");
}

TEST_F(LastWarningsTest, AHundredThousandBadBarcodesKeepAHundredLines) {
  const std::string path = Definition(
      "MEDIDA MILIMETROS PAPEL 100 0 BANDA DET DETALLE ALTO 1 CAMPO C BARRAS TIPO EAN13 ANCHO 30 "
      "ALTO 1");
  InitReport(path.c_str(), nullptr);
  const int32_t det = FindBand("DET");
  // The values run from 100 to 899 and then repeat. The first hundred all differ, so none is
  // dropped as a duplicate and the cap is reached by value 199.
  for (int i = 0; i < 100000; ++i) AgrItem(det, 0, std::to_string(100 + i % 800).c_str());
  ASSERT_EQ(ExportRep((dir_ / "doc.kvx").c_str(), "kvx"), 1);
  const std::vector<std::string> lines = Lines(Warnings());
  ASSERT_EQ(lines.size(), kMaxWarnings + 1);
  EXPECT_EQ(lines.front(),
            "AVISO: Codigo de barras no dibujado en el campo C de la banda DET, pagina 1: \"100\" "
            "(longitud 3, que EAN-13 no admite)");
  // 100000 less the 100 kept. Past the cap the repeated values are counted as well, although their
  // texts are not new.
  EXPECT_EQ(lines.back(), "AVISO: y 99900 avisos mas no guardados");
}

}  // namespace
}  // namespace kolvex
