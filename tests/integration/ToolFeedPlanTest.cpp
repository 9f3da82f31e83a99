// How the kolvex command turns a JSON document into AgrItem calls, without
// the library: the report's shape is given here as the command reads it.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Arguments.h"
#include "CodePage1252.h"
#include "DataDocument.h"
#include "FeedPlan.h"
#include "HexBytes.h"
#include "ReportShape.h"
#include "ToolError.h"

namespace kolvex::tool {
namespace {

using Call = std::tuple<int, int, std::string>;  // band, item, value

// A title-like band, a detail band with lots under it and serial numbers
// under the report's detail, a summary, a detail band whose first field is
// a constant text, and a sub-detail of no band.
ReportShape Shape() {
  ReportShape shape;
  // A band's place in this list is the band number in every expected Call, and a field's place in
  // its band is the item number, so inserting or moving an entry shifts the tuples below. SERIES
  // (2) stands before LOTES (3) although its records are expected after those of LOTES, which
  // tells the order by master apart from plain index order.
  shape.bands = {
      {"CABECERA",
       BandKind::kOnce,
       "",
       {{"TIENDA", FieldKind::kText}, {"FECHA", FieldKind::kSystemData}}},
      {"LINEA",
       BandKind::kDetail,
       "",
       {{"ARTICULO", FieldKind::kText},
        {"CANTIDAD", FieldKind::kText},
        {"PRECIO", FieldKind::kConstant},
        {"FOTO", FieldKind::kImage}}},
      {"SERIES", BandKind::kSubDetail, kReportMaster, {{"SERIE", FieldKind::kText}}},
      {"LOTES",
       BandKind::kSubDetail,
       "LINEA",
       {{"LOTE", FieldKind::kText}, {"CAD", FieldKind::kText}}},
      {"TOTALES", BandKind::kOnce, "", {{"TOTAL", FieldKind::kText}}},
      {"OTRA",
       BandKind::kDetail,
       "",
       {{"K", FieldKind::kConstant}, {"T", FieldKind::kText}, {"U", FieldKind::kText}}},
      {"FIJA", BandKind::kDetail, "", {{"S", FieldKind::kSystemData}, {"V", FieldKind::kText}}},
      {"SUELTA", BandKind::kSubDetail, kNoMaster, {{"X", FieldKind::kText}}},
  };
  return shape;
}

// The definition name "def" turns up in the error texts expected below, such as "no hay banda
// LINEAS en def". With utf8 left false, values come out converted to Windows-1252.
FeedOptions Options(bool utf8 = false) {
  FeedOptions options;
  options.definition = "def";
  options.utf8 = utf8;
  return options;
}

// Runs the JSON text through ReadDataText and PlanFeed against a fresh Shape() and flattens the
// planned values into tuples that compare and print easily. A ToolError from either step passes
// through to the caller, which the error cases rely on.
std::vector<Call> Calls(const std::string& json, const FeedOptions& options = Options()) {
  const ReportShape shape = Shape();
  std::vector<Call> calls;
  for (const FeedValue& v : PlanFeed(ReadDataText(json), shape, options).values)
    calls.emplace_back(v.band, v.item, v.value);
  return calls;
}

// The expected calls are the complete sequence, with the empty fields the plan adds itself
// included.
struct PlanCase {
  const char* what;
  const char* json;
  std::vector<Call> calls;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PlanCase. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const PlanCase& c, std::ostream* out) { *out << c.what; }

class FeedPlanOrder : public ::testing::TestWithParam<PlanCase> {};

TEST_P(FeedPlanOrder, GivesTheLibraryTheRecordsAsTheRunReadsThem) {
  // Comparing whole vectors makes an extra, absent or reordered call fail the case, not just a
  // wrong value.
  EXPECT_EQ(Calls(GetParam().json), GetParam().calls) << GetParam().what;
}

// A new record of a band shows only by its item number not rising. After {"ARTICULO": "a"} gives
// (1,0), a following {"CANTIDAD": "2"} would give (1,1) and read as the same record, so (1,0,"")
// goes in between. In OTRA item 0 is a constant, so the empty field is item 1. A detail or
// sub-detail band may also be given as a single object, as "LOTES": {} shows. Test names carry the
// case's index, so a case added in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeedPlanOrder,
    ::testing::Values(
        PlanCase{"a record's fields go in item order, whatever the file's order",
                 R"({"LINEA": [{"PRECIO": "1.50", "ARTICULO": "Pan"}]})",
                 {{1, 0, "Pan"}, {1, 2, "1.50"}}},
        PlanCase{"numbers as written, booleans as words, null as empty",
                 R"({"LINEA": [{"ARTICULO": 1.50, "CANTIDAD": true, "PRECIO": null}],
                     "TOTALES": {"TOTAL": 12345678901234567890}})",
                 {{1, 0, "1.50"}, {1, 1, "true"}, {1, 2, ""}, {4, 0, "12345678901234567890"}}},
        PlanCase{"a band printed once takes its values by item index",
                 R"({"CABECERA": {"FECHA": "x", "TIENDA": "y"}})",
                 {{0, 0, "y"}, {0, 1, "x"}}},
        PlanCase{
            "sub-detail records right after their master's, the band's own before the report's",
            R"({"LINEA": [{"ARTICULO": "a", "SERIES": [{"SERIE": "s1"}],
                                "LOTES": [{"LOTE": "l1"}, {"LOTE": "l2"}]},
                               {"ARTICULO": "b"}]})",
            {{1, 0, "a"}, {3, 0, "l1"}, {3, 0, "l2"}, {2, 0, "s1"}, {1, 0, "b"}}},
        PlanCase{"a record whose fields come after the last one's opens with an empty field",
                 R"({"LINEA": [{"ARTICULO": "a"}, {"CANTIDAD": "2"}]})",
                 {{1, 0, "a"}, {1, 0, ""}, {1, 1, "2"}}},
        PlanCase{"empty records are kept, one empty field each",
                 R"({"LINEA": [{}, {"LOTES": {}}]})",
                 {{1, 0, ""}, {1, 0, ""}, {3, 0, ""}}},
        PlanCase{"a detail record holding only sub-detail records still prints",
                 R"({"LINEA": [{"ARTICULO": "a"}, {"LOTES": [{"LOTE": "l"}]}]})",
                 {{1, 0, "a"}, {1, 0, ""}, {3, 0, "l"}}},
        PlanCase{"the empty field is never a constant text, which would print it blank",
                 R"({"OTRA": [{"T": "a"}, {"U": "b"}]})",
                 {{5, 1, "a"}, {5, 1, ""}, {5, 2, "b"}}},
        PlanCase{"records of other bands in between need no empty field",
                 R"({"LINEA": [{"ARTICULO": "a", "LOTES": [{"CAD": "c"}]}],
                     "OTRA": [{"T": "t"}]})",
                 {{1, 0, "a"}, {3, 1, "c"}, {5, 1, "t"}}},
        PlanCase{"names not found as written are tried in capitals",
                 R"({"linea": [{"Articulo": "a", "lotes": [{"lote": "l"}]}]})",
                 {{1, 0, "a"}, {3, 0, "l"}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(FeedPlan, TextsBecomeWindows1252UnlessUtf8IsAsked) {
  const std::string json = R"({"TOTALES": {"TOTAL": "Café 3 €"}})";
  // é becomes the byte E9 and € the byte 80. The space after \xE9 also ends the hex escape, which
  // would otherwise swallow following hex digits.
  EXPECT_EQ(Calls(json), (std::vector<Call>{{4, 0, "Caf\xE9 3 \x80"}}));
  EXPECT_EQ(Calls(json, Options(true)), (std::vector<Call>{{4, 0, "Café 3 €"}}));

  std::vector<std::string> warnings;
  FeedOptions warned = Options();
  // The callback holds warnings by reference and appends to it, so the vector must outlive each
  // use of warned.
  warned.warn = [&](const std::string& text) { warnings.push_back(text); };
  // Each character takes three bytes in UTF-8 but leaves one '?', so replacement goes by character
  // and not by byte.
  EXPECT_EQ(Calls(R"({"TOTALES": {"TOTAL": "漢字"}})", warned), (std::vector<Call>{{4, 0, "??"}}));
  // Two characters are lost yet the text says "1 valor": the count is of values, and the first
  // lost character stands for the rest.
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "Caracter U+6F22 (漢) que Windows-1252 no tiene, escrito como '?', en el "
                          "campo TOTAL de la banda TOTALES: 1 valor, el primero en TOTALES.TOTAL "
                          "(--utf8 pasa UTF-8 a la biblioteca)"});

  // Once per field, naming the first character lost and counting the values.
  warnings.clear();
  Calls(R"({"LINEA": [{"ARTICULO": "Café"}, {"ARTICULO": "Żółw"}, {"ARTICULO": "ő"}],
            "TOTALES": {"TOTAL": "a\u0151"}})",
        warned);
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "Caracter U+017B (Ż) que Windows-1252 no tiene, escrito como '?', en el campo "
                "ARTICULO de la banda LINEA: 2 valores, el primero en LINEA[1].ARTICULO (--utf8 "
                "pasa UTF-8 a la biblioteca)",
                "Caracter U+0151 (ő) que Windows-1252 no tiene, escrito como '?', en el campo "
                "TOTAL de la banda TOTALES: 1 valor, el primero en TOTALES.TOTAL (--utf8 pasa "
                "UTF-8 a la biblioteca)"}));
  EXPECT_EQ(CharacterNamed("a\xC3", 1), "\\xC3");  // a cut sequence is named by its byte
}

TEST(FeedPlan, RelativePictureNamesAreTakenFromTheDataFolder) {
  FeedOptions options = Options();
  // The folder goes before relative names in the image field FOTO (item 3); the same "logo.bmp" in
  // the text field ARTICULO stays as it is. An absolute path is kept, and an empty name stays
  // empty instead of turning into the folder itself. Item 3 repeats from record to record, so no
  // empty field is needed to separate them.
  options.pictureDirectory = "/data/docs";
  EXPECT_EQ(
      Calls(R"({"LINEA": [{"ARTICULO": "logo.bmp", "FOTO": "logo.bmp"},
                               {"FOTO": "/abs/logo.bmp"}, {"FOTO": ""}]})",
            options),
      (std::vector<Call>{
          {1, 0, "logo.bmp"}, {1, 3, "/data/docs/logo.bmp"}, {1, 3, "/abs/logo.bmp"}, {1, 3, ""}}));
}

TEST(FeedPlan, PlacesNameTheRecordAndField) {
  const ReportShape shape = Shape();
  const FeedPlan plan = PlanFeed(
      ReadDataText(R"({"LINEA": [{"ARTICULO": "a"}, {"ARTICULO": "b", "LOTES": [{"CAD": "c"}]}]})"),
      shape, Options());
  // This must be an ASSERT, since the next lines index into values and would read past the end of
  // a shorter plan.
  ASSERT_EQ(plan.values.size(), 3u);
  EXPECT_EQ(plan.Where(plan.values[1], shape), "LINEA[1].ARTICULO");
  // Record numbers start at 0 and count within the enclosing record: the lot is LOTES[0] of
  // LINEA[1], although its call is the third of the plan.
  EXPECT_EQ(plan.Where(plan.values[2], shape), "LINEA[1].LOTES[0].CAD");
}

// The message is matched as a substring, so a case pins the place and reason while the rest of the
// wording may change.
struct ErrorCase {
  const char* json;
  const char* message;  // part of the error's text
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.json; }

class FeedPlanErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FeedPlanErrors, NameWhatDoesNotFitTheReport) {
  try {
    Calls(GetParam().json);
    // Reached when Calls returns normally. An exception of another type is not caught below, and
    // GoogleTest reports it as a failure.
    FAIL() << "no error for " << GetParam().json;
  } catch (const ToolError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos)
        << "got: " << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeedPlanErrors,
    ::testing::Values(
        ErrorCase{R"({"LINEAS": []})", "no hay banda LINEAS en def"},
        ErrorCase{R"({"LINEA": [{"ARTICULO": "a"}, {"PRECIOS": 1}]})",
                  "LINEA[1]: no hay campo ni banda PRECIOS en la banda LINEA de def"},
        ErrorCase{R"({"CABECERA": [{"TIENDA": "x"}]})", "CABECERA se imprime una vez"},
        ErrorCase{R"({"LINEA": [{"TOTALES": {"TOTAL": "1"}}]})",
                  "la banda TOTALES se imprime una vez: sus valores van en el nivel superior"},
        ErrorCase{R"({"LINEA": [{"LOTES": [{"LOTE": "a", "SERIES": []}]}]})",
                  "la banda SERIES no se imprime tras LOTES"},
        ErrorCase{R"({"OTRA": [{"LINEA": []}]})", "la banda LINEA no se imprime tras OTRA"},
        ErrorCase{R"({"LINEA": [{"ARTICULO": {"a": 1}}]})",
                  "LINEA[0].ARTICULO: un campo lleva un texto"},
        ErrorCase{R"({"LINEA": [{"ARTICULO": "a", "articulo": "b"}]})",
                  "campo ARTICULO dado dos veces"},
        ErrorCase{R"({"LINEA": [{"ARTICULO": "a"}, "b"]})", "LINEA[1]: un registro es un objeto"},
        ErrorCase{R"({"LINEA": "a"})", "LINEA: de una lista de registros"},
        ErrorCase{R"({"TOTALES": {"TOTAL": "12\u0000 EUR"}})",
                  "TOTALES.TOTAL: un valor no puede llevar"},
        ErrorCase{R"(["LINEA"])", "un objeto JSON con un miembro por banda"},
        ErrorCase{R"({"FIJA": [{"S": "a"}, {}]})",
                  "FIJA[1]: un registro vacio de la banda FIJA no se puede guardar"},
        ErrorCase{R"({"FIJA": [{"S": "a"}, {"V": "b"}]})",
                  "FIJA[1]: el registro se uniria al anterior"},
        // At the top level a sub-detail's records would join the last detail record.
        ErrorCase{R"({"LINEA": [{"ARTICULO": "a"}], "LOTES": [{"LOTE": "l"}]})",
                  "LOTES: la banda LOTES es un subdetalle de LINEA: sus registros van dentro de "
                  "cada registro de LINEA"},
        ErrorCase{R"({"LINEA": [{"ARTICULO": "a"}], "SERIES": {"SERIE": "s"}})",
                  "SERIES: la banda SERIES es un subdetalle de LINEA"},
        ErrorCase{R"({"SUELTA": []})",
                  "SUELTA: la banda SUELTA es un subdetalle que no se imprime tras ninguna banda "
                  "de detalle de def"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(DataDocument, MalformedJsonIsReportedWithItsPlace) {
  // Lines and columns count from 1. In the first text the third line is "  2,,]}", whose second
  // comma is column 5; in the second, the stray x after the closed object is column 10.
  const std::pair<const char*, const char*> cases[] = {
      {"{\n  \"A\": [1,\n  2,,]}", "line 3, column 5"},
      {"{\"A\": 1} x", "line 1, column 10"},
      {"", "line 1, column 1"},
      {"{\"A\": \"\xC3\"}", "ill-formed UTF-8"}};
  for (const auto& [json, where] : cases) {
    try {
      ReadDataText(json);
      // ADD_FAILURE lets the loop go on to the remaining texts, where FAIL would leave the test.
      ADD_FAILURE() << "no error for " << json;
    } catch (const ToolError& e) {
      EXPECT_NE(std::string(e.what()).find("JSON mal formado"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
    }
  }
}

TEST(DataDocument, DeepNestingIsRefusedBeforeItCanExhaustTheStack) {
  // The brackets are balanced, so depth is the one reason to refuse this text. The test leaves the
  // exact limit open: 60 levels must pass and 100000 must not.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_THROW(ReadDataText(deep), ToolError);
  const std::string fine = std::string(60, '[') + std::string(60, ']');
  EXPECT_NO_THROW(ReadDataText(fine));
}

// Z stays ahead of A, so members cannot be kept in a container sorted by key. Numbers are held as
// their source text, which is how 2.50 keeps its last zero.
TEST(DataDocument, KeepsMembersInTheFilesOrder) {
  const DataNode root = ReadDataText(R"({"Z": 1, "A": {"Y": 2.50, "B": null}})");
  ASSERT_EQ(root.members.size(), 2u);
  EXPECT_EQ(root.members[0].key, "Z");
  ASSERT_EQ(root.members[1].value.members.size(), 2u);
  EXPECT_EQ(root.members[1].value.members[0].key, "Y");
  EXPECT_EQ(root.members[1].value.members[0].value.text, "2.50");
}

TEST(ReportShape, ReadsTheDescriptionOfCheckReport) {
  // The sample puts awkward spots in the layout: a double space inside a quoted text, a master
  // name followed by ", encabezado ENC", and a "3:1" line under Notas that must not count as a
  // fifth band.
  const ReportShape shape = ReadReportShape(
      "Reporte \"x\"\n  unidad milimetros\nBandas:\n"
      "  [0] (sin nombre)  titulo, alto 10 mm\n"
      "      [0] (sin nombre)  texto \"a  b\", izquierda, en 0,0 tamano 1x1 mm\n"
      "  [1] LINEA  detalle, alto 5 mm\n"
      "      [0] A  constante 'x', izquierda, en 0,0 tamano 1x1 mm\n"
      "      [1] B  codigo de barras EAN-13, en 0,0 tamano 1x1 mm\n"
      "  [2] LOTES  subdetalle, alto 4 mm, maestra LINEA, encabezado ENC\n"
      "  [3] S  subdetalle, alto 4 mm, maestra (reporte)\n"
      "Notas:\n  3:1  omitido  X\n");
  ASSERT_EQ(shape.bands.size(), 4u);
  EXPECT_EQ(shape.bands[0].name, "");
  EXPECT_EQ(shape.bands[0].fields.size(), 1u);
  EXPECT_EQ(shape.bands[1].kind, BandKind::kDetail);
  EXPECT_EQ(shape.bands[1].fields[0].kind, FieldKind::kConstant);
  EXPECT_EQ(shape.bands[1].fields[1].kind, FieldKind::kBarcode);
  EXPECT_EQ(shape.bands[2].master, "LINEA");
  // LOTES follows band 1 because it names LINEA as its master, and S because its master is the
  // report itself.
  EXPECT_EQ(shape.FollowersOf(1), (std::vector<int>{2, 3}));
  // Band 0 has an empty name, yet looking up "" must not find it: an unnamed band cannot be
  // addressed from the data.
  EXPECT_EQ(shape.FindBand(""), -1);
}

TEST(HexBytes, DecodesPairsOfHexDigitsOnly) {
  // The length 5 is needed because the third byte is zero; built from the literal alone, the
  // string would end after two bytes.
  EXPECT_EQ(DecodeHexBytes("1B70001950"), std::string("\x1B\x70\x00\x19\x50", 5));
  EXPECT_EQ(DecodeHexBytes("ff0a"), std::string("\xFF\x0A", 2));
  // Refused are empty input, an odd number of digits, a letter beyond F, a space between pairs and
  // a 0x prefix.
  for (const char* bad : {"", "1", "1B7", "1G", "1B 70", "0x1B"})
    EXPECT_FALSE(DecodeHexBytes(bad)) << bad;
}

TEST(CodePage1252, RoundTripsEveryByteItDefines) {
  std::string all;
  // The loop covers all values from 1 to 255, including the five that Windows-1252 leaves
  // unassigned (81, 8D, 8F, 90, 9D). These must come back unchanged too, without being counted as
  // unmapped.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::size_t unmapped = 0;
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all), &unmapped), all);
  EXPECT_EQ(unmapped, 0u);
  EXPECT_EQ(Cp1252ToUtf8("\x80\x9F\xE9"), "€Ÿé");
  EXPECT_EQ(Utf8ToCp1252("a\xC3", &unmapped), "a?");  // a cut sequence
}

TEST(Arguments, OptionsTakeTheirValuesAndUnknownOnesAreRefused) {
  // The number is how many words the option takes after it: two for --page, one for --output, none
  // for --utf8.
  const std::vector<OptionSpec> specs = {
      {"--page", "", 2}, {"--output", "-o", 1}, {"--utf8", "", 0}};
  // There is no program name in front, so "DEF" is the first positional word. "-5" follows --page
  // as its second value and is taken as such despite the dash. The count 9 passed below must match
  // this list.
  const char* words[] = {"DEF", "--page", "80", "-5", "-o", "a.pdf", "-o", "b.pdf", "--utf8"};
  Arguments arguments(9, const_cast<char**>(words), specs);
  EXPECT_EQ(arguments.Positional(), std::vector<std::string>{"DEF"});
  EXPECT_EQ(arguments.Values("--page"), (std::vector<std::string>{"80", "-5"}));
  // Given as -o but asked for by its long name; of the two values the last one wins.
  EXPECT_EQ(arguments.Value("--output"), "b.pdf");
  EXPECT_TRUE(arguments.Has("--utf8"));

  // "--pages" differs from --page by one letter and is refused, not matched to the nearest name.
  const char* unknown[] = {"DEF", "--pages", "1"};
  EXPECT_THROW(Arguments(3, const_cast<char**>(unknown), specs), UsageError);
  // --page needs two values and the words end after one.
  const char* short_[] = {"DEF", "--page", "80"};
  EXPECT_THROW(Arguments(3, const_cast<char**>(short_), specs), UsageError);
}

TEST(Arguments, NumbersAndColours) {
  // 80.5 has an exact binary form, so comparing with plain equality is sound here.
  EXPECT_EQ(ParseNumber("80.5", "--page"), 80.5);
  EXPECT_EQ(ParseColour("#FF8000", "--font"), 0x0080FF);  // blue, green, red
  // A decimal number is taken as the finished colour value, with no swapping of bytes: 255 is
  // 0x0000FF, full red in this order.
  EXPECT_EQ(ParseColour("255", "--font"), 255);
  // The whole text has to be a finite number that is not negative: a decimal comma, a trailing
  // unit and an overflow such as 1e999 are all refused.
  for (const char* bad : {"", "1,5", "-1", "inf", "nan", "1e999", "80mm"})
    EXPECT_THROW(ParseNumber(bad, "--page"), UsageError) << bad;
  // 16777216 is 0x1000000, one above the largest 24-bit colour. The # form needs six hex digits,
  // so the short "#FFF" fails.
  for (const char* bad : {"#FFF", "#GG0000", "16777216", "red"})
    EXPECT_THROW(ParseColour(bad, "--font"), UsageError) << bad;
}

}  // namespace
}  // namespace kolvex::tool
