// The kolvex command as a user runs it: documents rendered from the examples
// and from small definitions, what bad input does, and the other commands.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "DataDocument.h"
#include "ToolTestTools.h"

namespace kolvex::tool::testing {
namespace {

// The line of pdftotext -layout output where each text first appears, or -1.
std::vector<int> LinesOf(const std::string& layout, const std::vector<std::string>& texts) {
  // Lines count from 0 and a text matches anywhere inside a line, so a short text such as "x"
  // finds the first line that contains that letter. Callers that compare positions must rule out
  // -1 first, since it sorts before every real line.
  std::vector<std::string> lines;
  std::istringstream in(layout);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<int> found;
  for (const std::string& text : texts) {
    int at = -1;
    // The condition on at ends the search at the first match, so later repeats of the text do not
    // move the result.
    for (std::size_t i = 0; i < lines.size() && at < 0; ++i)
      if (lines[i].find(text) != std::string::npos) at = static_cast<int>(i);
    found.push_back(at);
  }
  return found;
}

// True when the texts appear in this order, each after the one before.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts) {
  // The search resumes after the end of the last match, so a text listed twice must occur twice.
  // The invoice example relies on this: "Página 1 de 3" is expected once near the top and again
  // after the last lot listed before it.
  std::size_t from = 0;
  for (const std::string& part : parts) {
    const std::size_t at = text.find(part, from);
    if (at == std::string::npos)
      return ::testing::AssertionFailure()
             << "'" << part << "' not found after offset " << from << " in:\n"
             << text;
    from = at + part.size();
  }
  return ::testing::AssertionSuccess();
}

// A row expects the exact number of PDF pages, and texts spelled as pdftotext gives them back,
// accents and decimal comma included.
struct ExampleCase {
  const char* name;  // examples/NAME.def and NAME.json
  int pages;
  std::vector<std::string> texts;  // in reading order
};

// ToolTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ToolExampleRender : public ToolTest, public ::testing::WithParamInterface<ExampleCase> {};

// The exit status is asserted first, because the page count and the text mean nothing without a
// written PDF.
TEST_P(ToolExampleRender, PdfShowsTheDataInDocumentOrder) {
  const ExampleCase& example = GetParam();
  const Outcome outcome = Tool({"render", Example(std::string(example.name) + ".def"), "--data",
                                Example(std::string(example.name) + ".json"), "-o", "out.pdf"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // An empty standard error also proves that the example draws no warning.
  EXPECT_EQ(outcome.err, "");  // nothing to say when it worked and nobody watches
  EXPECT_EQ(PdfPages(dir_ / "out.pdf"), example.pages);
  EXPECT_TRUE(InOrder(PdfText(dir_ / "out.pdf"), example.texts));
}

// The name picks the example's two files and names the test, so it must be a valid test name. The
// texts are not the whole document, only landmarks in the order they must be met.
INSTANTIATE_TEST_SUITE_P(
    Examples, ToolExampleRender,
    ::testing::Values(
        ExampleCase{"ticket",
                    1,
                    {"Panadería La Espiga", "2 x Barra de pan", "2.40", "Café con leche", "1.60",
                     "6.45 €", "Gracias por su compra"}},
        ExampleCase{
            "factura",
            3,
            {"Factura F-2025/0137", "Página 1 de 3", "Panadería La Espiga", "A0100",
             "Harina de trigo T55", "110.40", "Lote L24149-A", "A0107", "Lote L24619-A",
             "Página 1 de 3", "Página 2 de 3", "Página 3 de 3", "Papel de horno", "Lote L24186-A",
             "Lote L24230-B", "Lote L24704-C", "3357,74 €", "Página 3 de 3"}},
        ExampleCase{
            "etiquetas", 1, {"0,95 €", "Barra de pan", "250 g · horno de leña", "Polvorones"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every module in whole pixels, so every label scans at a screen's, a thermal
// head's and a printer's resolution (150 is the default).
class ToolLabelBarcodes : public ToolTest, public ::testing::WithParamInterface<const char*> {};

// Compares two sets: the codes in the data file, written as zbarimg prints them (EAN-13:digits),
// and the lines zbarimg finds in the picture. A code that does not scan, or one read wrongly,
// makes them differ.
TEST_P(ToolLabelBarcodes, EveryLabelsBarcodeScans) {
  std::vector<std::string> command = {
      "render", Example("etiquetas.def"), "--data", Example("etiquetas.json"), "-o", "labels.png"};
  // The empty parameter stands for the command without --dpi, so the default resolution is tested
  // as well.
  if (*GetParam()) command.insert(command.end(), {"--dpi", GetParam()});
  const Outcome outcome = Tool(command);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  std::set<std::string> expected;
  // The labels are the items of the first member of the JSON's top object; a label's other fields
  // are passed over.
  const DataNode data = ReadDataFile(Example("etiquetas.json"));
  for (const DataNode& label : data.members[0].value.items)
    for (const DataMember& field : label.members)
      if (field.key == "CODIGO") expected.insert("EAN-13:" + field.value.text);
  // Guards the comparison below: if the data gave no codes and the scanner printed nothing, two
  // empty sets would be equal. Repeated codes count once, so the data must hold 21 different ones.
  ASSERT_EQ(expected.size(), 21u);
  std::set<std::string> scanned;
  // Standard error is dropped. If zbarimg is absent or fails, nothing is scanned and the
  // comparison fails, so the test does not pass by accident.
  std::istringstream lines(
      Capture("zbarimg -q " + Quoted((dir_ / "labels.png").string()) + " 2>/dev/null"));
  for (std::string line; std::getline(lines, line);) scanned.insert(line);
  EXPECT_EQ(scanned, expected);
}

// A test name cannot be empty, so the empty parameter is called "default".
INSTANTIATE_TEST_SUITE_P(Resolutions, ToolLabelBarcodes, ::testing::Values("", "203", "300"),
                         [](const auto& info) {
                           return std::string(*info.param ? info.param : "default");
                         });

// The width is rounded up to whole pixels: 80 mm at 150 dpi is 80 / 25.4 * 150 = 472.4, so 473; at
// 203 it is 639.4, so 640; at 203.2 it is exactly 640. A bad resolution ends with status 1, and
// --dpi beside a format that is not PNG is a usage error, status 2.
TEST_F(ToolTest, RenderTakesAPngResolution) {
  const struct {
    std::vector<std::string> options;
    int status;
    int width;  // pixels of the 80 mm receipt, 0 when nothing is written
  } cases[] = {
      {{}, 0, 473},  // 150 dpi
      {{"--dpi", "203"}, 0, 640},
      {{"--format", "png:300"}, 0, 945},
      {{"--format", "PNG:203.2"}, 0, 640},
      {{"--dpi", "0"}, 1, 0},
      {{"--dpi", "4801"}, 1, 0},
      {{"--dpi", "2OO"}, 1, 0},
      {{"--format", "pdf:300"}, 1, 0},
      {{"--format", "pdf", "--dpi", "300"}, 2, 0},
  };
  // The options go after a complete command that already names ticket.png, so --format must win
  // over the file's extension.
  for (const auto& c : cases) {
    std::vector<std::string> command = {
        "render", Example("ticket.def"), "--data", Example("ticket.json"), "-o", "ticket.png"};
    command.insert(command.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(command.back());
    // Each case starts without the picture; otherwise one left by an earlier case would look like
    // output of a run that must write nothing.
    std::filesystem::remove(dir_ / "ticket.png");
    const Outcome outcome = Tool(command);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_EQ(std::filesystem::exists(dir_ / "ticket.png"), c.width > 0);
    if (c.width > 0) {
      const std::string png = ReadFile(dir_ / "ticket.png");
      // A PNG opens with an 8-byte signature, then the header chunk's length and type, 4 bytes
      // each. The width is in bytes 16 to 19 and the height ends at byte 23, so 24 bytes hold
      // both.
      ASSERT_GE(png.size(), 24u);
      // The cast matters where char is signed: a byte such as 0xD9 would turn negative and spoil
      // the bits above it when combined.
      const auto byte = [&png](int i) { return static_cast<unsigned char>(png[i]); };
      // The highest byte comes first: 473 is stored as 0, 0, 1, 217, and 1 * 256 + 217 = 473.
      EXPECT_EQ((byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19), c.width);
    }
  }
}

// What a person reads in a written ticket, as a program that opens the format
// reads it; empty for formats with no text to read (a picture, a saved
// report, a printer stream).
using TextReader = std::string (*)(const fs::path&);

// Debian's own, which has the python3-* packages, before any other on the path.
std::string Python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// The script sits inside the shell's single quotes, so it may use only double quotes itself. Each
// run of text is printed on its own line, and a text split by markup would therefore not be found
// as one.
std::string HtmlText(const fs::path& html) {
  // The page's character data, markup left out and references decoded.
  return Capture(Python() +
                 " -c 'import sys, html.parser\n"
                 "class Texts(html.parser.HTMLParser):\n"
                 "  def handle_data(self, data): print(data)\n"
                 "Texts().feed(open(sys.argv[1], encoding=\"utf-8\").read())' " +
                 Quoted(html.string()));
}

// Cells are joined by spaces and empty ones skipped. Values pass through Python's str, so a cell
// holding the number 1.60 would read "1.6"; the test that looks for "1.60" needs the text as
// printed.
std::string XlsxText(const fs::path& xlsx) {
  // The sheet's cells row by row, as a spreadsheet shows them.
  return Capture(
      Python() +
      " -c 'import sys, openpyxl\n"
      "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
      "  print(\" \".join(str(v) for v in row if v is not None))' " +
      Quoted(xlsx.string()));
}

// The darkest pixel of a picture, 0 (black) to 1 (white), as ImageMagick reads it.
double DarkestPixel(const fs::path& png) {
  const std::string value =
      Capture("convert " + Quoted(png.string()) + " -colorspace Gray -format '%[fx:minima]' info:");
  // No output counts as white, so a missing tool or an unreadable picture fails the ink check
  // instead of passing it.
  return value.empty() ? 1 : std::stod(value);
}

// The defaults let a row for a format with neither readable text nor pixels give just the
// extension and the first bytes.
struct FormatCase {
  const char* extension;
  std::string head;           // the file's first bytes
  TextReader text = nullptr;  // where the data is read back, when it can be
  bool picture = false;       // a page drawn in pixels: ink on it
};

// Names the case in failures by its extension instead of dumping the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.extension; }

class ToolFormats : public ToolTest, public ::testing::WithParamInterface<FormatCase> {};

// The format is chosen by the output's extension alone. What is checked grows with what can be
// read back: first bytes for every format, the data where there is a reader, ink where the page is
// a picture.
TEST_P(ToolFormats, EveryFormatIsWrittenWithTheData) {
  const FormatCase& format = GetParam();
  const std::string out = std::string("ticket.") + format.extension;
  const Outcome outcome =
      Tool({"render", Example("ticket.def"), "--data", Example("ticket.json"), "-o", out});
  // Only a library that says the format is not available skips the test. Any other failure, even
  // with the same status 1, is caught by the assertion below.
  if (outcome.status == 1 && outcome.err.find("no esta disponible") != std::string::npos)
    GTEST_SKIP() << "the library cannot write " << format.extension << " here: " << outcome.err;
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string bytes = ReadFile(dir_ / out);
  // substr stops at the end of a short file, so a truncated output compares unequal instead of
  // reading out of range.
  EXPECT_EQ(bytes.substr(0, format.head.size()), format.head);
  // Where a person reads the data: the page, the cells of a spreadsheet.
  if (format.text) {
    EXPECT_TRUE(InOrder(format.text(dir_ / out),
                        {"Panadería La Espiga", "Croissant", "Café con leche", "1.60"}));
  }
  if (format.picture) {
    // Dark ink gives a value near 0 and a blank white page gives 1, so half is a wide margin on
    // both sides.
    EXPECT_LT(DarkestPixel(dir_ / out), 0.5) << "a blank page";
  }
}

// A hex escape in a literal runs on while hex digits follow. These heads work because P, K and @
// are not such digits; a head with A to F right after an escape would need the literal split in
// two.
INSTANTIATE_TEST_SUITE_P(Formats, ToolFormats,
                         ::testing::Values(FormatCase{"pdf", "%PDF-", PdfText},
                                           FormatCase{"png", "\x89PNG", nullptr, true},
                                           FormatCase{"kvx", "\x89KVX\r\n\x1A\n"},
                                           FormatCase{"html", "<!DOCTYPE html", HtmlText},
                                           FormatCase{"xlsx", "PK", XlsxText},
                                           FormatCase{"escpos", "\x1B@\x1DP"}),
                         [](const auto& info) { return std::string(info.param.extension); });

// A definition: a detail band of two fields, lots under it, notes under the
// report's detail band.
constexpr const char* kLinesDefinition =
    "MEDIDA MILIMETROS\nPAPEL 120 200\nMARGEN 5 5 5 5\n"
    "BANDA LINEA DETALLE ALTO 6\n"
    "  CAMPO A MARGEN 0 0 ANCHO 40 ALTO 5\n"
    "  CAMPO B MARGEN 60 0 ANCHO 40 ALTO 5\n"
    "BANDA LOTES SUBDETALLE MASTER LINEA ALTO 6\n"
    "  CAMPO LOTE MARGEN 10 0 ANCHO 40 ALTO 5\n"
    "BANDA NOTAS SUBDETALLE ALTO 6\n"
    "  CAMPO NOTA MARGEN 10 0 ANCHO 40 ALTO 5\n";

// One command line that must fail. Paths are relative to the test's directory, and the message is
// only a part of what is printed, so paths or positions around it may vary.
struct BadInput {
  const char* what;
  std::vector<std::string> arguments;  // after "render"; files below are in the test's directory
  const char* data;                    // data.json, when not null
  int status;
  const char* message;  // part of standard error
};

void PrintTo(const BadInput& bad, std::ostream* out) { *out << bad.what; }

class ToolBadInput : public ToolTest, public ::testing::WithParamInterface<BadInput> {};

// Every case gets the same files, whether it uses them or not, and data.json only when the row
// gives its text. The directory's listing before and after must agree, which also catches
// temporary files and half-written output.
TEST_P(ToolBadInput, FailsWithAMessageAndWritesNothing) {
  const BadInput& bad = GetParam();
  Put("lines.def", kLinesDefinition);
  Put("broken.def", "BANDA LINEA DETALLE ALTO 1.2.3\n");
  Put("list.txt", "just some words\nof a list\n");
  // The case of an output that is a directory needs one with a valid extension, so that the
  // refusal is about the path and not the format.
  fs::create_directory(dir_ / "folder.pdf");
  if (bad.data) Put("data.json", bad.data);
  // Taken once all inputs are in place, so that any difference later comes from the command.
  const std::vector<std::string> before = Listing(dir_);
  std::vector<std::string> arguments{"render"};
  arguments.insert(arguments.end(), bad.arguments.begin(), bad.arguments.end());
  const Outcome outcome = Tool(arguments);
  EXPECT_EQ(outcome.status, bad.status) << bad.what << "\n" << outcome.err;
  EXPECT_NE(outcome.err.find(bad.message), std::string::npos) << bad.what << "\n" << outcome.err;
  // Position 0 means nothing may be printed ahead of the command's own prefix.
  EXPECT_EQ(outcome.err.rfind("kolvex: ", 0), 0u) << outcome.err;
  EXPECT_EQ(Listing(dir_), before) << bad.what << ": something was left behind";
}

// BadInput keeps only a pointer, so the text lives in a constant that lasts as long as the
// process. The first record is acceptable and the second holds 100000 characters, so the message
// must name LINEA[1].A, with records counted from 0.
const std::string kLongValue =
    R"({"LINEA": [{"A": "short"}, {"A": ")" + std::string(100000, 'x') + R"("}]})";

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolBadInput,
    ::testing::Values(
        BadInput{"a receipt printer of 0 dpi",
                 {"lines.def", "--thermal", "0", "576", "-o", "out.escpos"},
                 nullptr,
                 2,
                 "--thermal: la resolucion debe ser de mas de 0 puntos por pulgada"},
        BadInput{"a receipt printer wider than any",
                 {"lines.def", "--thermal", "203", "5000", "-o", "out.escpos"},
                 nullptr,
                 1,
                 "ERROR: Ancho de impresora termica no valido: 5000 puntos"},
        BadInput{"a receipt printer that is not plugged in",
                 {"lines.def", "-o", "/dev/kolvex-no-printer", "--format", "escpos"},
                 nullptr,
                 1,
                 "ERROR: No existe el dispositivo /dev/kolvex-no-printer"},
        BadInput{"a band the definition lacks",
                 {"lines.def", "--data", "data.json", "-o", "out.pdf"},
                 R"({"LINEAS": [{"A": "x"}]})",
                 1,
                 "kolvex: no hay banda LINEAS en lines.def"},
        BadInput{"a field the band lacks",
                 {"lines.def", "--data", "data.json", "-o", "out.pdf"},
                 R"({"LINEA": [{"A": "x", "LOTES": [{"LOTEX": "y"}]}]})",
                 1,
                 "LINEA[0].LOTES[0]: no hay campo ni banda LOTEX en la banda LOTES de lines.def"},
        BadInput{"sub-detail records at the top level, not inside their master's",
                 {"lines.def", "--data", "data.json", "-o", "out.pdf"},
                 R"({"LINEA": [{"A": "x"}], "LOTES": [{"LOTE": "y"}]})",
                 1,
                 "kolvex: LOTES: la banda LOTES es un subdetalle de LINEA: sus registros van "
                 "dentro de cada registro de LINEA"},
        BadInput{"the report's sub-detail records at the top level",
                 {"lines.def", "--data", "data.json", "-o", "out.pdf"},
                 R"({"NOTAS": [{"NOTA": "y"}], "LINEA": [{"A": "x"}]})",
                 1,
                 "kolvex: NOTAS: la banda NOTAS es un subdetalle de LINEA"},
        BadInput{"malformed JSON",
                 {"lines.def", "--data", "data.json", "-o", "out.pdf"},
                 "{\"LINEA\": [\n  {\"A\": \"x\"},\n  {\"A\": 'y'}\n]}",
                 1,
                 "data.json: JSON mal formado, parse error at line 3, column"},
        BadInput{"a value longer than the library stores",
                 {"lines.def", "--data", "data.json", "-o", "out.pdf"},
                 kLongValue.c_str(),
                 1,
                 "el valor de LINEA[1].A fue rechazado"},
        BadInput{"no data file",
                 {"lines.def", "--data", "missing.json", "-o", "out.pdf"},
                 nullptr,
                 1,
                 "no se puede leer missing.json"},
        BadInput{"a file that is not a definition",
                 {"list.txt", "-o", "out.pdf"},
                 nullptr,
                 1,
                 "list.txt no es una definicion de reporte"},
        BadInput{"data given as the definition",
                 {"data.json", "-o", "out.pdf"},
                 "{}",
                 1,
                 "data.json no es una definicion de reporte"},
        BadInput{"no definition file",
                 {"missing.def", "-o", "out.pdf"},
                 nullptr,
                 1,
                 "no se puede leer missing.def"},
        BadInput{"a definition whose reading ends in an error",
                 {"broken.def", "-o", "out.pdf"},
                 nullptr,
                 1,
                 "kolvex check broken.def"},
        BadInput{"an output directory that does not exist",
                 {"lines.def", "-o", "no/such/out.pdf"},
                 nullptr,
                 1,
                 "no se puede escribir no/such/out.pdf: no existe la carpeta no/such"},
        BadInput{"an output under a file",
                 {"lines.def", "-o", "list.txt/out.pdf"},
                 nullptr,
                 1,
                 "no se puede escribir list.txt/out.pdf"},
        BadInput{"an output the system will not create",
                 {"lines.def", "-o", "/proc/kolvex.pdf"},
                 nullptr,
                 1,
                 "/proc/kolvex.pdf"},  // root may try, the others may not
        BadInput{"an output that is a directory",
                 {"lines.def", "-o", "folder.pdf"},
                 nullptr,
                 1,
                 "no se puede escribir folder.pdf: es una carpeta"},
        BadInput{"an output of no known format",
                 {"lines.def", "-o", "out.doc"},
                 nullptr,
                 2,
                 "no se sabe el formato de out.doc"},
        BadInput{"a format the library does not know",
                 {"lines.def", "-o", "out.pdf", "--format", "tiff"},
                 nullptr,
                 1,
                 "tiff"},
        BadInput{"no output", {"lines.def"}, nullptr, 2, "falta el archivo de salida"},
        BadInput{"two definitions",
                 {"lines.def", "lines.def", "-o", "out.pdf"},
                 nullptr,
                 2,
                 "una sola definicion"},
        BadInput{"an unknown option",
                 {"lines.def", "-o", "out.pdf", "--colour"},
                 nullptr,
                 2,
                 "opcion desconocida --colour"},
        BadInput{"an option short of its values",
                 {"lines.def", "-o", "out.pdf", "--page", "80"},
                 nullptr,
                 2,
                 "--page lleva 2 valores"},
        BadInput{"a page size that is not a number",
                 {"lines.def", "-o", "out.pdf", "--page", "80", "1,5"},
                 nullptr,
                 2,
                 "--page: '1,5' no es un numero"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The definition and the format are valid; the failure comes from field C, which LINEA does not
// have. The output named on the command line must keep its bytes, not be emptied or removed.
TEST_F(ToolTest, AFailedJobLeavesTheOldOutputAlone) {
  Put("lines.def", kLinesDefinition);
  Put("data.json", R"({"LINEA": [{"C": "x"}]})");
  Put("out.pdf", "the old document");
  const Outcome outcome = Tool({"render", "lines.def", "--data", "data.json", "-o", "out.pdf"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(ReadFile(dir_ / "out.pdf"), "the old document");
}

// The data lists the notes ahead of the lots, yet the page must show lote1 and lote2 before nota1:
// the order is the definition's, where LOTES comes first. Positions are taken as line numbers
// because the gap left by the empty record is measured too.
TEST_F(ToolTest, RecordsPrintApartAndSubDetailsInTheRunsOrder) {
  Put("lines.def", kLinesDefinition);
  // The second record's only field comes after the first one's; the notes
  // (under the report's detail band) are written before the lots (under LINEA).
  Put("data.json", R"({"LINEA": [
      {"A": "uno", "NOTAS": [{"NOTA": "nota1"}], "LOTES": [{"LOTE": "lote1"}, {"LOTE": "lote2"}]},
      {"B": "dos", "LOTES": [{"LOTE": "lote3"}]},
      {},
      {"A": "cuatro"}]})");
  const Outcome outcome = Tool({"render", "lines.def", "--data", "data.json", "-o", "out.pdf"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string text = PdfText(dir_ / "out.pdf");
  const std::vector<int> lines =
      LinesOf(text, {"uno", "lote1", "lote2", "nota1", "dos", "lote3", "cuatro"});
  // A missing text gives -1, and as the first entry it would satisfy the growing order checked
  // next.
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_GE(lines[i], 0) << i << "\n" << text;
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_GT(lines[i], lines[i - 1]) << "text " << i << " out of place in\n" << text;
  // Entry 5 is lote3 and entry 6 is cuatro. A difference of 1 would mean adjacent lines, with the
  // empty record lost between them.
  EXPECT_GE(lines[6] - lines[5], 2) << "the empty record prints an empty line\n" << text;
}

// Runs one definition twice, with and without --utf8. The option changes how the definition's
// bytes are read and not how the JSON is, so only the fixed label differs between the two PDFs.
TEST_F(ToolTest, Utf8IsTheCodePageOnlyWhenAsked) {
  Put("accents.def",
      "MEDIDA MILIMETROS\nPAPEL 100 60\n"
      "BANDA CAB TITULO ALTO 10\n"
      "  CAMPO ROTULO VALOR 'Página' MARGEN 0 0 ANCHO 40 ALTO 5\n"
      "  CAMPO IMPORTE MARGEN 50 0 ANCHO 40 ALTO 5\n");
  Put("data.json", R"({"CAB": {"IMPORTE": "12 € ñ"}})");
  const Outcome utf8 =
      Tool({"render", "accents.def", "--data", "data.json", "-o", "utf8.pdf", "--utf8"});
  ASSERT_EQ(utf8.status, 0) << utf8.err;
  EXPECT_TRUE(InOrder(PdfText(dir_ / "utf8.pdf"), {"Página", "12 € ñ"}));
  // Read as Windows-1252 the definition's two bytes of á are two characters;
  // the data is converted and prints right all the same.
  const Outcome ansi = Tool({"render", "accents.def", "--data", "data.json", "-o", "ansi.pdf"});
  ASSERT_EQ(ansi.status, 0) << ansi.err;
  // In UTF-8 á is the bytes C3 A1, which Windows-1252 reads as Ã and ¡.
  EXPECT_TRUE(InOrder(PdfText(dir_ / "ansi.pdf"), {"PÃ¡gina", "12 € ñ"}));
  // Which is worth a word: the file is plainly UTF-8.
  EXPECT_NE(ansi.err.find("kolvex: AVISO: accents.def es UTF-8 con caracteres de mas de un "
                          "byte, leido como Windows-1252 sin --utf8"),
            std::string::npos)
      << ansi.err;
  EXPECT_EQ(utf8.err.find("AVISO:"), std::string::npos) << utf8.err;
  // A lone E1 followed by a plain letter is not valid UTF-8, so the file must not draw the
  // warning. The escape ends at g, which is no hex digit.
  Put("latin1.def", "BANDA CAB TITULO CAMPO R VALOR 'P\xE1gina'\n");  // Windows-1252 already
  const Outcome latin1 = Tool({"render", "latin1.def", "-o", "latin1.pdf"});
  EXPECT_EQ(latin1.err.find("es UTF-8"), std::string::npos) << latin1.err;

  // The library's messages reach the terminal in UTF-8 either way.
  Put("name.def", "BANDA 'Cañón 1' DETALLE\n");
  // Only the name inside the message matters here, so the exit status is not looked at.
  EXPECT_NE(Tool({"render", "name.def", "-o", "x.pdf", "--utf8"}).err.find("\"Cañón 1\""),
            std::string::npos);
  // The same bytes read as Windows-1252: ñ (C3 B1) becomes Ã± and ó (C3 B3) becomes Ã³, and the
  // terminal gets those characters encoded as UTF-8.
  EXPECT_NE(Tool({"render", "name.def", "-o", "x.pdf"}).err.find("\"CaÃ±Ã³n 1\""),
            std::string::npos);
}

// The file sets its own title and an 80 x 100 page, and the command line must override both. The
// field prints TITREP, so the title can be read back from the page's text.
TEST_F(ToolTest, TitleAndPageOptionsReachTheReport) {
  Put("roll.def",
      "TITULO 'Del archivo'\nMEDIDA MILIMETROS\nPAPEL 80 100\nMARGEN 0 0 0 0\n"
      "BANDA CAB TITULO ALTO 10\n"
      "  CAMPO T SISTEMA VALOR TITREP MARGEN 0 0 ANCHO 70 ALTO 5\n");
  const Outcome outcome = Tool(
      {"render", "roll.def", "-o", "out.pdf", "--title", "Ticket nº 7", "--page", "90", "120"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(PdfText(dir_ / "out.pdf").find("Ticket nº 7"), std::string::npos);
  const std::string info = Capture("pdfinfo " + Quoted((dir_ / "out.pdf").string()));
  // 90 x 120 mm in points.
  const std::regex size(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, size)) << info;
  // 90 / 25.4 * 72 = 255.118 and 120 / 25.4 * 72 = 340.157; the tolerance covers the rounding of
  // the printed size.
  EXPECT_NEAR(std::stod(m[1]), 255.118, 0.002) << info;
  EXPECT_NEAR(std::stod(m[2]), 340.157, 0.002) << info;
}

// Positions count from 1: ALTOO is on the third line after two spaces, hence 3:3. The rest of the
// definition is still read and described, and the skipped word alone is a failure only with
// --strict.
TEST_F(ToolTest, CheckNamesTheLineAndColumnOfASkippedToken) {
  Put("typo.def", "MEDIDA MILIMETROS\nBANDA LINEA DETALLE\n  ALTOO 5\n  CAMPO A ANCHO 10\n");
  const Outcome outcome = Tool({"check", "typo.def"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("3:3  omitido  ALTOO"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("[0] LINEA  detalle"), std::string::npos) << outcome.out;
  EXPECT_EQ(Tool({"check", "typo.def", "--strict"}).status, 1);
}

// Words that name nothing were passed over: an 80 mm receipt became a page
// two metres wide, a QR code a Code 39.
TEST_F(ToolTest, CheckNotesAValueWordThatNamesNothing) {
  Put("receipt.def",
      "MEDIDA MILIMETRO\nPAPEL 80 200\nBANDA B DETALLE\n  CAMPO Q BARRAS TIPO QRX\n");
  const Outcome outcome = Tool({"check", "receipt.def"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The position is that of the value, not of its keyword: MEDIDA and a space take 7 columns, so
  // the word starts at 8. In the same way QRX starts at column 23 of its line.
  EXPECT_NE(outcome.out.find("1:8  palabra desconocida  MEDIDA MILIMETRO, se usa PULGADAS"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("4:23  palabra desconocida  TIPO QRX, se usa CODIGO39"),
            std::string::npos)
      << outcome.out;
  EXPECT_EQ(Tool({"check", "receipt.def", "--strict"}).status, 1);
  // The band as high as the barcode's default height: it lies in the band.
  Put("fine.def",
      "MEDIDA MILIMETROS\nPAPEL 80 200\nBANDA B DETALLE ALTO 16\n  CAMPO Q BARRAS TIPO QR\n");
  // The same kind of definition with its words spelled right must pass, which shows that --strict
  // does not fail on everything.
  EXPECT_EQ(Tool({"check", "fine.def", "--strict"}).status, 0);
}

// The library's errors and warnings are Spanish; what check prints around
// them is too. The definition touches every part of the description (report
// settings, each band attribute, every kind of field, notes of each kind).
TEST_F(ToolTest, CheckSpeaksOneLanguage) {
  // The first MEDIDA is misspelled to draw a note and the second sets the unit. TIPO QRM and ALTOO
  // add two more notes, one for an unknown value and one for a skipped word.
  Put("mixed.def",
      "TITULO 'x'\nMEDIDA MILIMETRO\nMEDIDA MILIMETROS\nPAPEL A4\nMARGEN 5 5 5 5\n"
      "FUENTE ARIAL 9 NEGRITA ITALICA SUBRAYADO MARCADO\n"
      "BANDA CAB ENCPAGINA ALTO 10 ALPIE AVANCE PAGINA COLUMNA FUENTE ARIAL 8\n"
      "  CAMPO T VALOR 'y' JUSTIFICACION CENTRO EXPANDE HORIZONTAL VERTICAL PARTIR\n"
      "  CAMPO S SISTEMA VALOR TOTPAG VALOR 'z'\n"
      "  CAMPO K CONSTANTE VALOR 'w'\n"
      "  CAMPO F FIGURA TIPO REDONDO\n"
      "  CAMPO I IMAGEN CENTRADO AUTOAJUSTE AUTODIMENSION\n"
      "  CAMPO Q BARRAS TIPO QRM AUTOANCHO 7\n"
      "  ALTOO 3\n"
      "BANDA LINEA DETALLE ALTO 5\n  CAMPO A ALPIE\n"
      "BANDA ENC ENCGRUPO\n"
      "BANDA LOTES SUBDETALLE MASTER LINEA ENCABEZADO ENC PIE NADA ALTO 4\n"
      "BANDA SUELTA SUBDETALLE ALTO 4\n"
      "BANDA H HIJA MASTER LINEA\n");
  const Outcome outcome = Tool({"check", "mixed.def", "--strict"});
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  // Without notes the search for English words would skip part of the wording it is meant to
  // cover.
  ASSERT_NE(outcome.out.find("Notas:"), std::string::npos) << outcome.out;
  // The definition's own texts are quoted; what is left is the library's.
  const std::string said =
      std::regex_replace(outcome.out + outcome.err, std::regex(R"("([^"\\]|\\.)*")"), "\"\"");
  static const char* const kEnglish[] = {
      "skipped", "names nothing", "read as", "name",   "notes",  "report", "bands",   "band",
      "field",   "height",        "size",    "font",   "unit",   "paper",  "margins", "column",
      "detail",  "title",         "header",  "footer", "master", "none",   "text",    "left",
      "at",      "with",          "the",     "page",   "bold",   "shape",  "image",   "barcode",
      "printer", "warning",       "exit",    "status"};
  // The list is a sample, not a dictionary, so new wording in check may call for new entries. A
  // word that Spanish spells the same way cannot be added, as it would match correct output.
  for (const char* word : kEnglish) {
    // Whole words only: otherwise "at" would be found inside "formato". Case is ignored, so a word
    // that opens a sentence is caught too.
    const std::regex whole(std::string(R"(\b)") + word + R"(\b)", std::regex::icase);
    EXPECT_FALSE(std::regex_search(said, whole)) << "'" << word << "' in:\n" << said;
  }
}

// Every warning on standard error; --strict makes any of them a failure
// that writes nothing: "exactly this, or nothing".
TEST_F(ToolTest, WarningsGoToStandardErrorAndStrictFailsOnThem) {
  // Each field gets one bad value: "1000" is too wide for 6 mm, and "12" is too short for an
  // EAN-13. The other record's value is good in each case, so the warnings must single out the
  // right one.
  Put("amounts.def",
      "MEDIDA MILIMETROS\nPAPEL 80 100\n"
      "BANDA LINEA DETALLE ALTO 4\n"
      "  CAMPO CANT ANCHO 6 ALTO 4 JUSTIFICACION DERECHA\n"
      "  CAMPO COD BARRAS TIPO EAN13 MARGEN 10 0 ANCHO 40 ALTO 4\n");
  Put("data.json",
      R"({"LINEA": [{"CANT": "1000", "COD": "4006381333931"}, {"CANT": "2", "COD": "12"}]})");
  // Without --strict both warnings are printed, but the document is written and the status stays
  // 0.
  const Outcome plain = Tool({"render", "amounts.def", "--data", "data.json", "-o", "out.pdf"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.err.find("kolvex: AVISO: Texto cortado en el campo CANT de la banda LINEA: 1 "
                           "valor, el primero en la pagina 1: \"1000\"\n"),
            std::string::npos)
      << plain.err;
  EXPECT_NE(plain.err.find("kolvex: AVISO: Codigo de barras no dibujado en el campo COD de la "
                           "banda LINEA, pagina 1: \"12\" (longitud 2, que EAN-13 no admite)\n"),
            std::string::npos)
      << plain.err;

  // Replaces the PDF just written, so that an untouched file can be told from a new one with the
  // same content.
  Put("out.pdf", "the old document");
  const Outcome strict =
      Tool({"render", "amounts.def", "--data", "data.json", "-o", "out.pdf", "--strict"});
  EXPECT_EQ(strict.status, 1) << strict.err;
  EXPECT_NE(strict.err.find("kolvex: ERROR: Modo estricto: 2 avisos, no se escribio out.pdf"),
            std::string::npos)
      << strict.err;
  EXPECT_NE(strict.err.find("kolvex: AVISO: Texto cortado en el campo CANT"), std::string::npos)
      << strict.err;
  EXPECT_EQ(ReadFile(dir_ / "out.pdf"), "the old document");

  // With good values the same definition passes under --strict and prints nothing, so the two
  // warnings came from the data and not from the definition.
  Put("clean.json", R"({"LINEA": [{"CANT": "7", "COD": "4006381333931"}]})");
  const Outcome clean =
      Tool({"render", "amounts.def", "--data", "clean.json", "-o", "clean.pdf", "--strict"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
}

// A pipe as the definition would have held the command for ever.
TEST_F(ToolTest, ADefinitionThatIsAPipeFailsAtOnceAndWritesNothing) {
  // Nobody opens the other end, so a plain blocking open for reading would wait without limit.
  ASSERT_EQ(::mkfifo((dir_ / "pipe.def").c_str(), 0600), 0);
  for (const char* command : {"check", "render", "print"}) {
    // timeout ends a hung command after 60 seconds with its own status, 124, so waiting shows up
    // as a failed check for 1 and not as a stuck suite.
    std::string line = "timeout 60 " + Quoted(KOLVEX_TOOL) + " " + command + " pipe.def";
    // render refuses to start without an output, and that usage error would hide what happens with
    // the pipe.
    if (std::string(command) == "render") line += " -o out.pdf";
    const Outcome outcome = RunShell(line, dir_);
    EXPECT_EQ(outcome.status, 1) << command << ": " << outcome.err;
    EXPECT_NE(outcome.err.find("pipe.def"), std::string::npos) << command << ": " << outcome.err;
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
  }
}

// An ordinary file stands for the port. The command must send the decoded bytes and nothing else,
// with no line break added.
TEST_F(ToolTest, DrawerSendsTheDecodedBytes) {
  Put("port", "");
  Outcome outcome = Tool({"drawer", "port", "1B70001950"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The length is given because the third byte is zero: a string built from the literal alone
  // would stop after two bytes.
  EXPECT_EQ(ReadFile(dir_ / "port"), std::string("\x1B\x70\x00\x19\x50", 5));

  // Three digits do not make whole bytes, which is a usage error (2); a port that cannot be opened
  // is a failed job (1).
  outcome = Tool({"drawer", "port", "1B7"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("'1B7' no son bytes en hexadecimal"), std::string::npos)
      << outcome.err;
  outcome = Tool({"drawer", "no/such/port", "1B"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("no se puede abrir no/such/port"), std::string::npos) << outcome.err;
}

// Nothing listens where CUPS is pointed: that is not "no printer installed".
TEST_F(ToolTest, WithTheServerUnreachablePrintingFailsAndTheListSaysWhy) {
  Put("lines.def", kLinesDefinition);
  Outcome outcome = Tool({"print", "lines.def"});
  EXPECT_EQ(outcome.status, 1);
  // Two messages are required: the error that there is no printer, and the reason, that the server
  // did not answer.
  EXPECT_NE(outcome.err.find("kolvex: ERROR: No hay impresora definida.\n"), std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("No se puede conectar con el servidor de impresion 127.0.0.1:1"),
            std::string::npos)
      << outcome.err;
  outcome = Tool({"printers"});
  EXPECT_EQ(outcome.status, 1);
  // Standard output stays empty and the status is 1, so a script cannot take an unreachable server
  // for a list with no printers.
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "kolvex: no se conocen las impresoras: ERROR: No se puede conectar con el servidor "
            "de impresion 127.0.0.1:1\n");
}

// Help that was asked for goes to standard output with status 0. The misuses are, in order, no
// command, an unknown one, one without its definition, and one with an argument it does not take.
TEST_F(ToolTest, EveryCommandHasHelpAndBadUsageExitsWithTwo) {
  for (const char* command : {"render", "print", "preview", "printers", "check", "drawer"}) {
    const Outcome help = Tool({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out.rfind(std::string("uso: kolvex ") + command, 0), 0u) << help.out;
  }
  EXPECT_EQ(Tool({}).status, 2);
  EXPECT_EQ(Tool({"paint"}).status, 2);
  EXPECT_EQ(Tool({"check"}).status, 2);
  EXPECT_EQ(Tool({"printers", "extra"}).status, 2);
}

// Runs the command with standard error on a terminal; what the terminal showed.
std::string OnTerminal(const std::vector<std::string>& arguments, const fs::path& directory) {
  // forkpty gives the child a new terminal as its standard input, output and error, so the
  // returned text mixes output and errors. If the fork fails the result is empty, and callers
  // looking for texts in it fail.
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    // Done before exec so that relative arguments resolve in the test's directory. execv does not
    // search the path, so the tool's path must hold from there as well.
    if (::chdir(directory.c_str()) != 0) _exit(127);
    // execv wants pointers to non-const characters. The strings belong to arguments, which
    // outlives the call, and the list must end in a null pointer.
    std::vector<char*> argv{const_cast<char*>(KOLVEX_TOOL)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KOLVEX_TOOL, argv.data());
    // Reached only when exec fails. _exit leaves at once, without running the exit handlers or
    // flushing the output buffers copied from the test process.
    _exit(127);
  }
  std::string shown;
  if (child < 0) return shown;
  char buffer[4096];
  // Reading goes on until the child closes its side, which Linux reports as an error on the master
  // and not as end of file; both end the loop. It has to come before waitpid: a child blocked on a
  // full terminal buffer would never exit.
  ssize_t n;
  while ((n = ::read(master, buffer, sizeof buffer)) > 0) shown.append(buffer, n);
  ::close(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  return shown;
}

// With 1500 values, 10% is reached at value 150, which fixes the numbers in the first progress
// text. The terminal may add carriage returns, so only pieces within a line are looked for.
TEST_F(ToolTest, ProgressIsShownOnATerminalOnly) {
  std::string data = R"({"LINEA": [)";
  for (int i = 0; i < 1500; ++i)
    data += std::string(i ? "," : "") + R"({"A": "linea )" + std::to_string(i) + "\"}";
  Put("lines.def", kLinesDefinition);
  Put("data.json", data + "]}");
  const std::string shown =
      OnTerminal({"render", "lines.def", "--data", "data.json", "-o", "tty.pdf"}, dir_);
  EXPECT_TRUE(InOrder(shown, {"kolvex: datos 10% (150 de 1500 valores)", "kolvex: datos 50%",
                              "kolvex: datos 100% (1500 de 1500 valores)",
                              "kolvex: escribiendo tty.pdf", "kolvex: tty.pdf: ", " paginas"}));
  // The same job with standard error not on a terminal must print nothing, so logs and scripts see
  // no progress lines.
  const Outcome piped = Tool({"render", "lines.def", "--data", "data.json", "-o", "pipe.pdf"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
}

// Texts of the definition that hold a line break, or look like a field's
// entry in the library's description, change nothing of where values go.
TEST_F(ToolTest, TextsShapedLikeEntriesNeverMoveAValue) {
  // The definition is copied under a short name into the test's directory, where the command runs.
  const fs::path hostile = fs::path(KOLVEX_SOURCE_DIR) / "tests/fixtures/hostile";
  fs::copy_file(hostile / "def-text-that-looks-like-a-field.def", dir_ / "spoof.def");
  Put("data.json", R"({"CAB": {"B": "VALOR PARA B", "C": "VALOR PARA C"}})");
  Outcome outcome = Tool({"render", "spoof.def", "--data", "data.json", "-o", "out.pdf"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string text = PdfText(dir_ / "out.pdf");
  const std::vector<int> lines = LinesOf(text, {"x", "VALOR PARA B", "VALOR PARA C"});
  // Only the first position needs this guard: if either of the others were -1, its own comparison
  // below would fail.
  ASSERT_GE(lines[0], 0) << text;
  EXPECT_GT(lines[1], lines[0]) << text;
  EXPECT_GT(lines[2], lines[1]) << text;

  fs::copy_file(hostile / "def-line-break-in-quoted-text.def", dir_ / "break.def");
  outcome = Tool({"check", "break.def"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // The C++ literal stands for a backslash and an n: check must show the line break escaped, so
  // that a quoted text cannot start a new line in the description.
  EXPECT_NE(outcome.out.find("fuente \"\\n\""), std::string::npos) << outcome.out;
  outcome = Tool({"render", "break.def", "-o", "break.pdf"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
}

}  // namespace
}  // namespace kolvex::tool::testing

namespace kolvex::tool::testing {
namespace {

// A pseudo-terminal stands for a serial receipt printer: the command sends
// the receipt there as ESC/POS, byte for byte what it writes to a file.
TEST_F(ToolTest, RenderSendsTheReceiptToASerialPrinter) {
  // The test keeps the slave side open for the whole run. Otherwise, on Linux, the master's reads
  // would fail whenever no process had the device open, and the reader could stop before the
  // command began.
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  std::atomic<bool> done{false};
  // The reader runs beside the command because a terminal buffers little: with nobody reading, a
  // long receipt would block the writer. The async policy is needed, since a deferred task would
  // start only at get().
  auto received = std::async(std::launch::async, [&] {
    std::string bytes;
    char buffer[65536];
    for (;;) {
      pollfd waiting{master, POLLIN, 0};
      // Waits 200 ms at a time. The loop ends only when nothing arrived and the command is over,
      // so bytes still in the buffer when it exits are read before stopping.
      if (::poll(&waiting, 1, 200) <= 0) {
        if (done) break;
        continue;
      }
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  });
  Put("lines.def", kLinesDefinition);
  Put("data.json", R"({"LINEA": [{"A": "Pan", "B": "1.00"}, {"A": "Leche", "B": "0.95"}]})");
  const std::vector<std::string> receipt = {"lines.def", "--data", "data.json",
                                            "--thermal", "203",    "576"};
  std::vector<std::string> toDevice = {"render"};
  toDevice.insert(toDevice.end(), receipt.begin(), receipt.end());
  // The device's name has no extension to tell the format, so --format gives it.
  toDevice.insert(toDevice.end(), {"-o", name, "--format", "escpos"});
  const Outcome sent = Tool(toDevice);
  // Must be set before get(): with the slave still open no hangup arrives, and the reader would
  // poll without end.
  done = true;
  const std::string bytes = received.get();
  ::close(master);
  ::close(slave);
  // Asserted only after the reader has ended and both descriptors are closed, so a failure here
  // leaves nothing behind.
  ASSERT_EQ(sent.status, 0) << sent.err;

  std::vector<std::string> toFile = {"render"};
  toFile.insert(toFile.end(), receipt.begin(), receipt.end());
  // The same receipt arguments, with the format now taken from the extension, so the destination
  // is all that differs.
  toFile.insert(toFile.end(), {"-o", "rollo.escpos"});
  const Outcome written = Tool(toFile);
  ASSERT_EQ(written.status, 0) << written.err;
  const std::string file = ReadFile(dir_ / "rollo.escpos");
  EXPECT_EQ(file.substr(0, 2), "\x1B@");
  // The sizes are compared first because they make a readable failure. A terminal in its usual
  // output mode sends a line feed as carriage return and line feed, one byte more each time.
  EXPECT_EQ(bytes.size(), file.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print two binary streams.
  EXPECT_TRUE(bytes == file) << "the terminal changed the bytes";
}

}  // namespace
}  // namespace kolvex::tool::testing
