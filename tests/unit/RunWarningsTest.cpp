// What a run names that it could not print as given: a barcode with less
// than a dot per module at its output's resolution or digits with no room, a
// byte that names no character, a font the system lacks. Each case gives its
// one warning; a document with none of them gives none, in every output.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "FakeSystem.h"
#include "LayoutFixture.h"
#include "TempDir.h"
#include "engine/LayoutBarcode.h"
#include "engine/TextEncoding.h"
#include "engine/Warnings.h"
#include "kolvex.h"
#include "lib/SystemWiring.h"
#include "platform/posix/FontconfigFace.h"

namespace kolvex {
namespace {

using testing::AddBand;
using testing::AddField;
using testing::FixedPitchMetrics;
using testing::TempDir;

// What LayBarcode draws for a field it cannot draw right on the output's
// dots: nothing at all, or the bars without their digits; nothing outside.
TEST(BarcodeOnItsOutput, DrawsNothingOrNoDigitsWhereItCannotDrawRight) {
  // Each row holds the field's size in mm, the output's dpi, whether that output is drawn on dots,
  // and what should appear. An EAN-13 has 113 modules: 4 mm at 600 dpi is 94 dots and 15 mm at 150
  // dpi is 89, both under one dot a module, so no bars are drawn. The same 15 mm at 600 dpi is 354
  // dots, which is enough for the bars.
  const struct {
    const char* name;
    TBarType type;
    const char* value;
    double width, height;
    OutputDots output;
    bool bars, digits;
  } cases[] = {
      {"room for dots and digits", btEAN13, "4006381333931", 40, 15, {600, false}, true, true},
      {"too narrow at 600 dpi", btEAN13, "4006381333931", 4, 15, {600, false}, false, false},
      {"narrow at 150 dpi only", btEAN13, "4006381333931", 15, 15, {150, true}, false, false},
      {"the same at 600 dpi", btEAN13, "4006381333931", 15, 15, {600, false}, true, false},
      {"digits wider than their modules",
       btEAN13,
       "4006381333931",
       10,
       15,
       {600, false},
       true,
       false},
      // Fits across on the laid page; the raster draws it at 2 dots a module, narrower.
      {"digits fit as laid, not as drawn",
       btEAN13,
       "4006381333931",
       27,
       15,
       {150, true},
       true,
       false},
      {"the same as laid for a vector", btEAN13, "4006381333931", 27, 15, {150, false}, true, true},
      {"QR code too small",
       btQRM,
       "https://kolvex.example/f/1",
       1.2,
       1.2,
       {600, false},
       false,
       false},
      {"QR code with room", btQRM, "https://kolvex.example/f/1", 20, 20, {203, true}, true, false},
  };
  TQRep report;
  // One field serves every row, with its type and text set anew each time, while items and fit
  // start fresh so that no result carries over.
  TBarCode& barcode = report.Create<TBarCode>();
  // 1.5 mm a character: an EAN digit needs 7 modules of 0.22 mm.
  struct NarrowDigits : FixedPitchMetrics {
    FontMetrics Metrics(const PageFont&) override { return {2, 0.5, 2.5}; }
    // Counts bytes, which equals characters for ASCII digits. A digit fits as laid when 7 of the
    // 113 modules span 1.5 mm, which takes a field about 24.2 mm wide: 27 and 40 mm pass, 10 and
    // 15 mm do not.
    double Width(const PageFont&, std::string_view utf8) override { return 1.5 * utf8.size(); }
  } metrics;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    barcode.BarType = c.type;
    barcode.Text = c.value;
    std::vector<PageItem> items;
    BarcodeFit fit;
    LayBarcode(barcode, {10, 10, c.width, c.height}, metrics, items, nullptr, &c.output, &fit);
    // A barcode that is not drawn leaves items empty, and front() on an empty vector is undefined,
    // so emptiness is tested first.
    const BarsItem* bars = items.empty() ? nullptr : std::get_if<BarsItem>(&items.front());
    EXPECT_EQ(bars != nullptr, c.bars);
    EXPECT_EQ(fit.TooSmall, !c.bars);
    if (!bars) continue;
    EXPECT_EQ(!bars->Texts.empty(), c.digits);
    // A QR code has no digits to lose, so its empty Texts must not count as digits left out.
    EXPECT_EQ(fit.DigitsLeftOut, c.type != btQRM && !c.digits);
    const BarsInDots dots = PlaceBarsOnDots(*bars, DotGrid::AtDpi(c.output.Dpi));
    const double perMM = c.output.Dpi / 25.4;
    for (const DotRect& bar : dots.Bars) {
      // Checks the bars where they land on the output's dots, against the field's edges rounded to
      // dots. At 600 dpi a 40 mm field that starts at 10 mm runs from dot 236 to dot 1181.
      EXPECT_GE(bar.X, std::llround(10 * perMM));
      EXPECT_LE(bar.X + bar.W, std::llround((10 + c.width) * perMM));
    }
  }
}

// Which fields a missing family reaches: their own font, else their band's,
// else the report's, and a barcode's digits in Arial 8 (a QR code has none).
// Each family is asked once a run, however many values print.
TEST(FontStandInWarning, OncePerFamilyNamingItsFirstFieldAndCountingTheRest) {
  // Plays a system that lacks Ariel and, if missing is set, one family more. A name returned is
  // the family printed instead; an empty string means the font is there.
  struct StandIns : FixedPitchMetrics {
    std::string StandIn(const PageFont& font) override {
      ++asked;
      return font.Family == "Ariel" ? "DejaVu Sans" : font.Family == missing ? "Nimbus Sans" : "";
    }
    std::string missing;
    int asked = 0;
  };
  // Ariel reaches T through the report's font and B through its own, hence one field more. In the
  // second case Arial reaches A through the band's font and EAN through its digits.
  const struct {
    const char* name;
    const char* missing;  // besides Ariel
    const char* warnings;
  } cases[] = {
      {"the report's font and a field's own", "",
       "AVISO: Fuente Ariel no instalada, impresa en DejaVu Sans: el campo T de la banda CAB y 1 "
       "campo mas\n"},
      {"the barcode's digits too", "Arial",
       "AVISO: Fuente Ariel no instalada, impresa en DejaVu Sans: el campo T de la banda CAB y 1 "
       "campo mas\n"
       "AVISO: Fuente Arial no instalada, impresa en Nimbus Sans: el campo A de la banda DET y 1 "
       "campo mas\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TQRep report;
    report.InicieDatos();
    report.Page.SetPaperSize(TQRPaperSize::Custom);
    report.Page.SetWidth(100);
    report.Page.SetLength(0);
    // Only T falls back to this font: CAB sets none, while DET sets one for its fields.
    report.Font.Name = "Ariel";
    TQRBand& header = AddBand(report, rbTitle, "CAB");
    header.Height = 5;
    AddField<TQRLabel>(report, header, "T").Size = TQRSize{0, 0, 40, 5};
    TQRBand& detail = AddBand(report, rbDetail, "DET");
    detail.Height = 20;
    // Font has to be given a TFont before its Name can be written through the arrow. A band or
    // field whose Font is left unset inherits, as CAB and A do here.
    detail.Font = TFont{};
    detail.Font->Name = "Arial";
    AddField<TQRLabel>(report, detail, "A").Size = TQRSize{0, 0, 20, 5};
    TQRLabel& own = AddField<TQRLabel>(report, detail, "B");
    own.Size = TQRSize{20, 0, 20, 5};
    own.Font = TFont{};
    own.Font->Name = "Ariel";
    TBarCode& ean = AddField<TBarCode>(report, detail, "EAN");
    ean.BarType = btEAN13;
    ean.Size = TQRSize{40, 0, 40, 15};
    AddField<TBarCode>(report, detail, "Q").BarType = btQRM;
    // B and Q never get a value, yet B is counted in the warning: the count is of fields that use
    // the family, not of values printed. Fifty records also show that the lookups do not grow with
    // the data.
    for (int i = 0; i < 50; ++i) {
      report.AlmaceneItem(1, 0, "uno");
      report.AlmaceneItem(1, 2, "4006381333931");
      report.NuevoRegistro();
    }
    // RunReport is called directly so that the layout can use the test's own metrics. The events
    // are therefore installed by hand and the run is set to the first detail band, found by
    // searching onwards from -1. The finished pages are discarded.
    report.InstaleEventos();
    report.DetalleActual = report.SigBandaDetalle(-1);
    StandIns metrics;
    metrics.missing = c.missing;
    // Warnings are kept outside the report and the layout, so those of an earlier case could
    // otherwise show up in this one's text.
    ClearWarnings();
    Layout layout(report, metrics, [](Page&&) {});
    RunReport(report, layout);
    EXPECT_EQ(WarningsText(), c.warnings);
    // Four fields that print text use these two families, and each family is looked up once.
    EXPECT_EQ(metrics.asked, 2);  // Ariel and Arial
    ClearWarnings();
  }
}

// fontconfig's match for a family, against what its configuration binds to
// it: fonts-liberation2's metric aliases are no stand-ins, a family it lacks is.
TEST(FontconfigStandIn, OnlyAFamilyNeitherInstalledNorAliasedToOne) {
  // The answers depend on the fonts of the machine that runs the test. The lower-case "liberation
  // sans" checks that case makes no difference, and monospace and sans-serif are generic names,
  // which also must not count as missing families.
  const struct {
    const char* family;
    bool standIn;
  } cases[] = {{"Arial", false},           {"Courier New", false}, {"Times New Roman", false},
               {"liberation sans", false}, {"DejaVu Sans", false}, {"monospace", false},
               {"sans-serif", false},      {"Ariel", true},        {"Lucida Console", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    const FontconfigFace face = MatchFontconfigFace(PageFont{c.family, 10, 0});
    // A missing family still has to give a file, that of the font standing in for it, so only
    // StandIn tells the two situations apart.
    ASSERT_FALSE(face.File.empty());
    EXPECT_EQ(face.StandIn, c.standIn) << face.Family;
  }
}

// A base class and not a call in the fixture's constructor, because bases are built before
// members: WireSystem() has already run when RunWarningsTest constructs its system_.
struct WiredSystem {
  WiredSystem() { WireSystem(); }
};

// Works through the library's public calls, as a host program does: load a definition, give values
// by band and field, export, then ask for the warnings. The system behind them is a fake one.
class RunWarningsTest : public ::testing::Test, private WiredSystem {
 protected:
  RunWarningsTest() {
    system_.SetPrinters({"PDF"});
    SetMessageHandler(Quiet);
  }
  // The message handler, the code page and the loaded report outlive the fixture, so they are
  // reset for the next test. This body runs before the members are destroyed, so system_ and dir_
  // still exist during the InitReport call.
  ~RunWarningsTest() override {
    SetMessageHandler(nullptr);
    SetCodePage(1252);
    InitReport(nullptr, nullptr);
  }

  // Static because the handler is set as a plain function pointer, with no object to go with it.
  static void KOLVEX_API Quiet(const char*) {}

  using Values = std::vector<std::tuple<std::string, std::string, std::string>>;

  void Load(const std::string& definition) {
    const std::string path = dir_ / "doc.def";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before InitReport gets its path. Binary mode keeps the definition's bytes unchanged.
    std::ofstream(path, std::ios::binary) << "MEDIDA MILIMETROS PAPEL 100 200\n" << definition;
    InitReport(path.c_str(), nullptr);
  }
  // Looks up each band and field by name, where a negative index means not found, and passes the
  // value's bytes on as they are. A failed ASSERT leaves only this function, so the test still
  // goes on to its export.
  static void Feed(const Values& values) {
    for (const auto& [band, field, value] : values) {
      const int32_t b = FindBand(band.c_str());
      ASSERT_GE(b, 0) << band;
      const int32_t item = FindItem(b, field.c_str());
      ASSERT_GE(item, 0) << field;
      AgrItem(b, item, value.c_str());
    }
  }
  // The warnings of an export to doc.EXTENSION in format.
  std::string Export(const std::string& extension, const std::string& format) {
    EXPECT_GE(ExportRep((dir_ / ("doc." + extension)).c_str(), format.c_str()), 1);
    // Called without a buffer, this gives the length of the text, not counting the terminator.
    const int32_t length = LastWarnings(nullptr, 0);
    std::string text(static_cast<std::size_t>(length), '\0');
    // The extra byte is for the terminator, which lands on the one std::string keeps behind its
    // last character. This also works when there are no warnings and the string is empty.
    LastWarnings(text.data(), length + 1);
    return text;
  }

  FakeSystem system_;
  TempDir dir_;
};

// The bytes in values are read in codePage, and warning quotes them back unconverted, even where
// they form no valid character.
struct RunCase {
  const char* name;
  int codePage;
  const char* definition;  // after "MEDIDA MILIMETROS PAPEL 100 200\n"
  std::vector<std::tuple<std::string, std::string, std::string>> values;
  const char* format;   // of ExportRep; the file's extension is its kind
  const char* warning;  // the whole line after "AVISO: "
};

class EachRunMistake : public RunWarningsTest, public ::testing::WithParamInterface<RunCase> {};

// The widths in the expected warnings are one dot a module, rounded up to a tenth of a millimetre:
// 113 * 25.4 / 150 is 19.13 and is given as 19.2, so a field of the width named is wide enough.
TEST_P(EachRunMistake, GivesItsWarningOnce) {
  const RunCase& c = GetParam();
  SetCodePage(c.codePage);
  Load(c.definition);
  Feed(c.values);
  // The extension is what stands before a colon. Without one, find gives npos and substr returns
  // the whole format.
  const std::string format = c.format;
  // Compares the complete text, so a second warning or a repeated line fails the case. Two bad
  // values in one field must therefore share a line that counts them and quotes the first.
  EXPECT_EQ(Export(format.substr(0, format.find(':')), format),
            std::string("AVISO: ") + c.warning + "\n");
}

// EAN-13 is 113 modules with its quiet zones: 4.8 mm at one dot of 600 dpi,
// 19.2 mm at 150 dpi, 14.2 mm at 203 dpi.
const RunCase kRunCases[] = {
    {"Ean13NarrowerThanADotPerModuleAtTheReference",
     1252,
     "BANDA DET DETALLE ALTO 10 CAMPO COD BARRAS TIPO EAN13 ANCHO 4 ALTO 10",
     {{"DET", "COD", "4006381333931"}, {"DET", "COD", "036000291452"}},
     "pdf",
     "Codigo de barras no dibujado en el campo COD de la banda DET: el campo no da un punto por "
     "modulo a 600 ppp (pide 4.8 mm de ancho): 2 valores, el primero en la pagina 1: "
     "\"4006381333931\""},
    {"Ean13NarrowerThanADotPerModuleOfThePng",
     1252,
     "BANDA DET DETALLE ALTO 10 CAMPO COD BARRAS TIPO EAN13 ANCHO 15 ALTO 4",
     {{"DET", "COD", "4006381333931"}},
     "png",
     "Codigo de barras no dibujado en el campo COD de la banda DET: el campo no da un punto por "
     "modulo a 150 ppp (pide 19.2 mm de ancho): 1 valor, el primero en la pagina 1: "
     "\"4006381333931\""},
    {"Ean13NarrowerThanADotPerModuleOfAReceiptPrinter",
     1252,
     "TERMICA 203 576 BANDA DET DETALLE ALTO 10 CAMPO COD BARRAS TIPO EAN13 ANCHO 12 ALTO 4",
     {{"DET", "COD", "4006381333931"}},
     "escpos",
     "Codigo de barras no dibujado en el campo COD de la banda DET: el campo no da un punto por "
     "modulo a 203 ppp (pide 14.2 mm de ancho): 1 valor, el primero en la pagina 1: "
     "\"4006381333931\""},
    {"QrCodeSmallerThanADotPerModule",
     1252,
     "BANDA DET DETALLE ALTO 10 CAMPO Q BARRAS TIPO QRM ANCHO 1.2 ALTO 1.2",
     {{"DET", "Q", "https://kolvex.example/f/1"}},
     "pdf",
     "Codigo de barras no dibujado en el campo Q de la banda DET: el campo no da un punto por "
     "modulo a 600 ppp (pide 1.4 mm de lado): 1 valor, el primero en la pagina 1: "
     "\"https://kolvex.example/f/1\""},
    {"Ean13DigitsWiderThanTheirModules",
     1252,
     "BANDA DET DETALLE ALTO 10 CAMPO COD BARRAS TIPO EAN13 ANCHO 15 ALTO 10",
     {{"DET", "COD", "4006381333931"}},
     "pdf",
     "Digitos del codigo de barras omitidos en el campo COD de la banda DET: no caben bajo sus "
     "barras sin tocarlas ni salir del campo: 1 valor, el primero en la pagina 1: "
     "\"4006381333931\""},
    {"Code128TextWiderThanItsField",
     1252,
     "BANDA DET DETALLE ALTO 10 CAMPO COD BARRAS TIPO CODIGO128 ANCHO 12 ALTO 10",
     {{"DET", "COD", "Kolvex 2024"}},
     "pdf",
     "Digitos del codigo de barras omitidos en el campo COD de la banda DET: no caben bajo sus "
     "barras sin tocarlas ni salir del campo: 1 valor, el primero en la pagina 1: "
     "\"Kolvex 2024\""},
    {"ByteUnassignedInWindows1252",
     1252,
     "BANDA DET DETALLE ALTO 5 CAMPO NOTA ANCHO 80 ALTO 5",
     {{"DET", "NOTA", "caf\x81"}, {"DET", "NOTA", "bien"}, {"DET", "NOTA", "\x9D"}},
     "pdf",
     "Caracter \\x81 sin equivalente en la pagina de codigos 1252 en el campo NOTA de la banda "
     "DET, impreso como U+FFFD: 2 valores, el primero en la pagina 1: \"caf\x81\""},
    {"MalformedUtf8",
     65001,
     "BANDA DET DETALLE ALTO 5 CAMPO NOTA ANCHO 80 ALTO 5",
     {{"DET", "NOTA", "a\xC3("}},
     "pdf",
     "Caracter \\xC3 sin equivalente en la pagina de codigos 65001 en el campo NOTA de la banda "
     "DET, impreso como U+FFFD: 1 valor, el primero en la pagina 1: \"a\xC3(\""},
    {"EuroSignInCode128",
     1252,
     "BANDA DET DETALLE ALTO 10 CAMPO COD BARRAS TIPO CODIGO128 ANCHO 60 ALTO 10",
     {{"DET", "COD", "Total 5\x80"}},
     "pdf",
     "Codigo de barras no dibujado en el campo COD de la banda DET, pagina 1: \"Total 5\x80\" "
     "(caracter U+20AC, que Codigo 128 no codifica)"},
    {"LetterInEan13",
     65001,
     "BANDA DET DETALLE ALTO 10 CAMPO COD BARRAS TIPO EAN13 ANCHO 40 ALTO 10",
     {{"DET", "COD", "40063813\xC3\xB1"}},
     "pdf",
     "Codigo de barras no dibujado en el campo COD de la banda DET, pagina 1: "
     "\"40063813\xC3\xB1\" (caracter U+00F1, que EAN-13 no codifica)"},
    {"UnassignedByteInAQrCode",
     1252,
     "BANDA DET DETALLE ALTO 30 CAMPO Q BARRAS TIPO QRM ANCHO 30 ALTO 30",
     {{"DET", "Q", "pago\x8D"}},
     "pdf",
     "Codigo de barras no dibujado en el campo Q de la banda DET, pagina 1: \"pago\x8D\" "
     "(caracter \\x8D sin equivalente en la pagina de codigos 1252)"},
    {"FamilyNotInstalled",
     1252,
     "BANDA DET DETALLE ALTO 5 FUENTE 'Ariel' 10\n"
     "  CAMPO A ANCHO 40 ALTO 5 CAMPO B MARGEN 40 0 ANCHO 40 ALTO 5 FUENTE 'Arial' 10",
     {{"DET", "A", "uno"}},
     "pdf",
     "Fuente Ariel no instalada, impresa en DejaVu Sans: el campo A de la banda DET"},
    {"FamilyNotInstalledInSeveralFields",
     1252,
     "FUENTE 'Lucida Console' 9 BANDA CAB TITULO ALTO 5 CAMPO T ANCHO 40 ALTO 5\n"
     "BANDA DET DETALLE ALTO 5 CAMPO A ANCHO 40 ALTO 5 CAMPO B MARGEN 40 0 ANCHO 40 ALTO 5",
     {{"DET", "A", "uno"}},
     "pdf",
     "Fuente Lucida Console no instalada, impresa en DejaVu Sans: el campo T de la banda CAB y 2 "
     "campos mas"},
};

// In ByteUnassignedInWindows1252 two of the three values are bad, so the line says 2. A character
// the barcode type cannot encode is named by its code point, such as U+20AC, while a byte that
// stands for no character is named by its own value. In FamilyNotInstalled, B sets Arial for
// itself, so only A is named; in the next case all three fields inherit the missing font, which
// gives T and two more.
INSTANTIATE_TEST_SUITE_P(RunWarnings, EachRunMistake, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Fields that draw right give nothing to say, in any output: barcodes with
// room for whole dots and their digits, the euro sign of 1252 and a valid
// UTF-8 text, and the families that fonts-liberation2 gives metric-compatible
// faces for.
TEST_F(RunWarningsTest, ADocumentThatDrawsRightGivesNoneInAnyOutput) {
  // At the png's 150 dpi the 40 mm of the EAN field are 236 dots, which leaves two whole dots for
  // each of its 113 modules.
  const std::string definition =
      "TERMICA 203 576 BANDA DET DETALLE ALTO 40 FUENTE 'Arial' 8\n"
      "  CAMPO T ANCHO 30 ALTO 5\n"
      "  CAMPO C MARGEN 0 5 ANCHO 30 ALTO 5 FUENTE 'Courier New' 8\n"
      "  CAMPO R MARGEN 0 10 ANCHO 30 ALTO 5 FUENTE 'Times New Roman' 8\n"
      "  CAMPO S MARGEN 0 15 ANCHO 30 ALTO 5 FUENTE 'sans-serif' 8\n"
      "  CAMPO EAN BARRAS TIPO EAN13 MARGEN 30 0 ANCHO 40 ALTO 15\n"
      "  CAMPO C128 BARRAS TIPO CODIGO128 MARGEN 30 16 ANCHO 40 ALTO 10\n"
      "  CAMPO Q BARRAS TIPO QRM MARGEN 0 20 ANCHO 20 ALTO 20\n";
  // Every format runs under both code pages, with the definition loaded and the values given again
  // in each of the eight rounds.
  for (const char* format : {"pdf", "png", "html", "escpos"}) {
    SCOPED_TRACE(format);
    for (int codePage : {1252, 65001}) {
      SetCodePage(codePage);
      Load(definition);
      // The same U+20AC is one byte in code page 1252 and three in UTF-8. It goes into a text
      // field and the QR code but not into C128, since Code 128 cannot encode it and would give a
      // warning.
      const std::string euro = codePage == 1252 ? "\x80" : "\xE2\x82\xAC";
      Feed({{"DET", "T", "Total " + euro},
            {"DET", "C", "0001"},
            {"DET", "R", "Recibo"},
            {"DET", "S", "Gracias"},
            {"DET", "EAN", "4006381333931"},
            {"DET", "C128", "Kolvex 2024"},
            {"DET", "Q", "https://kolvex.example/factura/12345?total=" + euro}});
      // The format serves as the file's extension too. An empty text means that no field, font or
      // barcode had anything to report.
      EXPECT_EQ(Export(format, format), "");
    }
  }
}

}  // namespace
}  // namespace kolvex
