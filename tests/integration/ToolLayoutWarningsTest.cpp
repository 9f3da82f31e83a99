// Mistakes of a layout that the kolvex command names: each case is a small
// definition with one mistake and the warnings it gives, exactly; the
// examples and a clean document give none, also with --strict.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolTestTools.h"

namespace kolvex::tool::testing {
namespace {

// Runs the kolvex command on small layout definitions and compares what it reports with the
// expected Spanish text. Each case of the table is written into the test's own temporary
// directory, rendered through the shell, and its standard error compared as a whole string. The
// tests after the table cover what one case cannot show: the order of a note and the error that
// follows from it, the list that check prints, and documents that must stay silent under --strict.
// A change to the wording, position or count of a warning therefore has to be made here as well.
struct MistakeCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  const char* definition;  // written as d.def
  const char* data;        // written as d.json; none when empty
  // Appended after the other arguments. The --page cases use it to change the page once the
  // definition has fixed its own paper.
  std::vector<std::string> options;
  // Two forms appear. A mistake found while reading carries the file, line and column, as in d.def
  // 3:26. One found by the run has no position and ends with how many times it was printed and the
  // first page. The barcode case has three records but expects 2 impresiones, as the short code AB
  // stays inside the paper.
  const char* warnings;  // standard error, whole
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MistakeCase. Without it a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const MistakeCase& c, std::ostream* os) { *os << c.name; }

// Fits its own paper closely: 80 mm less margins of 3 and 3 leaves 74, and IMPORTE ends at 52 + 20
// = 72. On a page 60 mm wide 54 are left, so the same field no longer fits. Widening a field or a
// margin here can upset both the narrow page case and the clean document at the end.
constexpr const char* kReceipt =
    "MEDIDA MILIMETROS\nPAPEL 80 200\nMARGEN 3 5 3 5\n"
    "BANDA LINEA DETALLE ALTO 5\n"
    "  CAMPO ARTICULO MARGEN 0 0 ANCHO 50 ALTO 5\n"
    "  CAMPO IMPORTE MARGEN 52 0 ANCHO 20 ALTO 5 JUSTIFICACION DERECHA\n";
// Two records, so the detail band is printed twice; the narrow page case counts 2 impresiones from
// them.
constexpr const char* kLines = R"({"LINEA": [{"ARTICULO": "Pan", "IMPORTE": "1.20"},
                                             {"ARTICULO": "Leche", "IMPORTE": "0.95"}]})";

class ToolLayoutMistake : public ToolTest, public ::testing::WithParamInterface<MistakeCase> {};

TEST_P(ToolLayoutMistake, IsNamedOnceWithWhatItDoes) {
  const MistakeCase& c = GetParam();
  Put("d.def", c.definition);
  std::vector<std::string> arguments = {"render", "d.def", "-o", "out.pdf"};
  // An empty string means no --data at all, so the definition is rendered without records and no
  // d.json is written.
  if (*c.data) {
    Put("d.json", c.data);
    arguments.insert(arguments.end(), {"--data", "d.json"});
  }
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  const Outcome outcome = Tool(arguments);
  // A layout mistake is a warning here: the render still succeeds, as no case passes --strict.
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Equality, not a search, so a warning given twice, once by the reader and again by the run,
  // fails the case.
  EXPECT_EQ(outcome.err, c.warnings);
}

// The lengths in the messages follow from the definitions. FieldBelowItsBand: 2 + 5 = 7 mm in a
// band of 5. FieldInTheRightMargin: 160 + 25 = 185 against 210 - 15 - 15 = 180; with the left
// margin it ends at 200, still on the paper, so it is printed in the margin. FieldPastThePaper
// ends at 3 + 82 = 85 on a paper of 80, so it is cut. FieldPastItsColumn: 210 / 3 = 70 against 50
// + 30 = 80. BandTallerThanThePage: 100 less margins of 5 and 5 and the page header of 10 leaves
// 80.
INSTANTIATE_TEST_SUITE_P(
    Definitions, ToolLayoutMistake,
    ::testing::Values(
        MistakeCase{"DecimalCommaInAHeight",
                    "MEDIDA MILIMETROS\nPAPEL 80 200\nBANDA LINEA DETALLE ALTO 4,5\n",
                    "",
                    {},
                    "kolvex: AVISO: d.def 3:26 coma decimal: 4,5: los decimales se escriben con "
                    "punto, 4.5; con coma se lee 4 y se omite ,5\n"},
        // The length after the comma's digits is no value of PAPEL any more.
        MistakeCase{"DecimalCommaInAPaper",
                    "MEDIDA MILIMETROS\nPAPEL 79,5 0\nBANDA LINEA DETALLE ALTO 4\n",
                    "",
                    {},
                    "kolvex: AVISO: d.def 2:7 coma decimal: 79,5: los decimales se escriben con "
                    "punto, 79.5; con coma se lee 79 y se omite ,5\n"
                    "kolvex: AVISO: d.def 2:12 omitido: 0\n"},
        MistakeCase{"BandKindThatNamesNothing",
                    "MEDIDA MILIMETROS\nPAPEL 80 200\nBANDA LINEA DETALE ALTO 5\n",
                    "",
                    {},
                    "kolvex: AVISO: d.def 3:13 palabra desconocida: BANDA LINEA DETALE, se usa "
                    "TITULO (una banda que se imprime una vez, al principio)\n"},
        // Told when the definition is read; the run does not say it again.
        MistakeCase{"FieldBelowItsBand",
                    "MEDIDA MILIMETROS\nPAPEL 80 200\nBANDA LINEA DETALLE ALTO 5\n"
                    "  CAMPO ARTICULO MARGEN 0 2 ANCHO 50 ALTO 5\n",
                    R"({"LINEA": [{"ARTICULO": "Pan"}, {"ARTICULO": "Leche"}]})",
                    {},
                    "kolvex: AVISO: d.def 4:9 campo fuera de su banda: el campo ARTICULO de la "
                    "banda LINEA baja hasta 7 mm y la banda mide 5 mm: se imprime sobre lo que "
                    "sigue a la banda\n"},
        MistakeCase{"FieldPastThePaper",
                    "MEDIDA MILIMETROS\nPAPEL 80 200\nMARGEN 3 5 3 5\nBANDA LINEA DETALLE ALTO 5\n"
                    "  CAMPO IMPORTE MARGEN 52 0 ANCHO 30 ALTO 5 JUSTIFICACION DERECHA\n",
                    R"({"LINEA": [{"IMPORTE": "123,45 EUR"}]})",
                    {},
                    "kolvex: AVISO: d.def 5:9 campo fuera del area imprimible: el campo IMPORTE "
                    "de la banda LINEA llega a 82 mm y el area imprimible mide 74 mm de ancho: se "
                    "corta en el borde del papel, de 80 mm\n"},
        MistakeCase{"FieldInTheRightMargin",
                    "MEDIDA MILIMETROS\nPAPEL A4\nMARGEN 15 10 15 10\nBANDA LINEA DETALLE ALTO 5\n"
                    "  CAMPO IMPORTE MARGEN 160 0 ANCHO 25 ALTO 5\n",
                    "",
                    {},
                    "kolvex: AVISO: d.def 5:9 campo fuera del area imprimible: el campo IMPORTE "
                    "de la banda LINEA llega a 185 mm y el area imprimible mide 180 mm de ancho: "
                    "se imprime en el margen derecho\n"},
        MistakeCase{"FieldPastItsColumn",
                    "MEDIDA MILIMETROS\nPAPEL A4\nCOLUMNAS 3\nBANDA ETIQUETA DETALLE ALTO 38\n"
                    "  CAMPO PRECIO MARGEN 50 0 ANCHO 30 ALTO 5\n",
                    "",
                    {},
                    "kolvex: AVISO: d.def 5:9 campo fuera del area imprimible: el campo PRECIO de "
                    "la banda ETIQUETA llega a 80 mm y la columna mide 70 mm de ancho: se imprime "
                    "sobre la columna siguiente\n"},
        MistakeCase{"BandTallerThanThePage",
                    "MEDIDA MILIMETROS\nPAPEL 80 100\nMARGEN 0 5 0 5\n"
                    "BANDA CAB ENCPAGINA ALTO 10\nBANDA NOTA RESUMEN ALTO 85\n",
                    "",
                    {},
                    "kolvex: AVISO: d.def 5:7 banda mas alta que la pagina: la banda NOTA mide 85 "
                    "mm y en la pagina caben 80 mm: se imprime cortada a 80 mm\n"},
        // What only the run knows: a width that follows the value.
        MistakeCase{"BarcodeGrowingPastThePaper",
                    "MEDIDA MILIMETROS\nPAPEL 80 200\nBANDA LINEA DETALLE ALTO 5\n"
                    "  CAMPO COD BARRAS TIPO CODIGO39 MARGEN 40 0 ALTO 5 AUTOANCHO 20\n",
                    R"({"LINEA": [{"COD": "AB"}, {"COD": "ABCDEFGHIJ"}, {"COD": "ABCDEFGHIJ"}]})",
                    {},
                    "kolvex: AVISO: Campo fuera del area imprimible: el campo COD de la banda "
                    "LINEA llega a 103.5 mm y el area imprimible mide 80 mm de ancho: se corta en "
                    "el borde del papel, de 80 mm; 2 impresiones, la primera en la pagina 1\n"},
        // Without PAPEL the page is the default printer's (A4 here): the run checks it.
        MistakeCase{"FieldPastThePrintersPaper",
                    "MEDIDA MILIMETROS\nMARGEN 10 10 10 10\nBANDA LINEA DETALLE ALTO 5\n"
                    "  CAMPO A MARGEN 150 0 ANCHO 100 ALTO 5\n",
                    R"({"LINEA": [{"A": "x"}, {"A": "y"}]})",
                    {},
                    "kolvex: AVISO: Campo fuera del area imprimible: el campo A de la banda LINEA "
                    "llega a 250 mm y el area imprimible mide 190 mm de ancho: se corta en el "
                    "borde del papel, de 210 mm; 2 impresiones, la primera en la pagina 1\n"},
        MistakeCase{"PageOptionOnAStandardPaper",
                    "MEDIDA MILIMETROS\nPAPEL A4\nBANDA LINEA DETALLE ALTO 5\n",
                    "",
                    {"--page", "80", "200"},
                    "kolvex: AVISO: SetPage 80 200 no cambio la pagina: su papel es A4, y solo un "
                    "papel propio (PAPEL ancho largo) cambia de tamano\n"},
        // The definition fits its own paper; the page given later is narrower.
        MistakeCase{"PageOptionNarrowerThanTheFields",
                    kReceipt,
                    kLines,
                    {"--page", "60", "200"},
                    "kolvex: AVISO: Campo fuera del area imprimible: el campo IMPORTE de la banda "
                    "LINEA llega a 72 mm y el area imprimible mide 54 mm de ancho: se corta en el "
                    "borde del papel, de 60 mm; 2 impresiones, la primera en la pagina 1\n"},
        MistakeCase{"PageOptionShorterThanABand",
                    "MEDIDA MILIMETROS\nPAPEL 80 200\nBANDA NOTA RESUMEN ALTO 150\n",
                    "",
                    {"--page", "80", "100"},
                    "kolvex: AVISO: Banda mas alta que la pagina: la banda NOTA mide 150 mm y en "
                    "la pagina caben 100 mm: se imprime cortada a 100 mm; 1 impresion, la primera "
                    "en la pagina 1\n"}),
    [](const ::testing::TestParamInfo<MistakeCase>& info) { return info.param.name; });

// The note of a band kind that names nothing comes before the refusal of the
// records that follows from it.
TEST_F(ToolTest, TheReadersNoteComesBeforeWhatFollowsFromIt) {
  // DETALE names no kind, so LINEA is taken as TITULO, a band printed once, and the records given
  // for it are then refused.
  Put("d.def", "MEDIDA MILIMETROS\nPAPEL 80 200\nBANDA LINEA DETALE ALTO 5\n  CAMPO ARTICULO\n");
  Put("d.json", R"({"LINEA": [{"ARTICULO": "Pan"}]})");
  const Outcome outcome = Tool({"render", "d.def", "--data", "d.json", "-o", "out.pdf"});
  // The same misspelling without data ends with status 0 in the table above; here the records turn
  // it into an error.
  EXPECT_EQ(outcome.status, 1);
  const std::size_t note = outcome.err.find("palabra desconocida: BANDA LINEA DETALE");
  const std::size_t refusal = outcome.err.find("LINEA se imprime una vez");
  ASSERT_NE(note, std::string::npos) << outcome.err;
  // Both texts must be present before their order means anything: npos is the largest size_t, so a
  // missing refusal would count as coming after the note.
  ASSERT_NE(refusal, std::string::npos) << outcome.err;
  EXPECT_LT(note, refusal) << outcome.err;

  // A misspelt BANDA reads no band at all: the note says why.
  Put("none.def", "MEDIDA MILIMETROS\nBANDAS LINEA DETALLE\n");
  // No data is needed for this error. A misspelt kind still leaves a band to print, while a
  // misspelt BANDA leaves the definition with none.
  const Outcome none = Tool({"render", "none.def", "-o", "out.pdf"});
  EXPECT_EQ(none.status, 1);
  EXPECT_LT(none.err.find("omitido: BANDAS"), none.err.find("no se leyo ninguna banda"))
      << none.err;
}

// kolvex check lists the same notes, with line and column.
TEST_F(ToolTest, CheckListsTheLayoutsMistakesAtTheirStatements) {
  Put("d.def",
      "MEDIDA MILIMETROS\nPAPEL 80 200\nMARGEN 3 5 3 5\nBANDA LINEA DETALE ALTO 5\n"
      "  CAMPO ARTICULO MARGEN 0 2 ANCHO 50 ALTO 5\n"
      "  CAMPO IMPORTE MARGEN 52 0 ANCHO 30 ALTO 5\n");
  // The command check takes the definition alone and lists its notes on standard output, where
  // render writes its warnings to standard error.
  const Outcome outcome = Tool({"check", "d.def", "--strict"});
  EXPECT_EQ(outcome.status, 1);
  const std::size_t notes = outcome.out.find("Notas:\n");
  // Must stop the test when the heading is missing, since substr throws when it starts at npos.
  ASSERT_NE(notes, std::string::npos) << outcome.out;
  // Compares from the heading to the end of the output: what check prints before it may change
  // freely, but nothing may follow the last note.
  EXPECT_EQ(outcome.out.substr(notes),
            "Notas:\n"
            "  4:13  palabra desconocida  BANDA LINEA DETALE, se usa TITULO (una banda que se "
            "imprime una vez, al principio)\n"
            "  5:9  campo fuera de su banda  el campo ARTICULO de la banda LINEA baja hasta 7 mm y "
            "la banda mide 5 mm: se imprime sobre lo que sigue a la banda\n"
            "  6:9  campo fuera del area imprimible  el campo IMPORTE de la banda LINEA llega a 82 "
            "mm y el area imprimible mide 74 mm de ancho: se corta en el borde del papel, de 80 "
            "mm\n");
}

// Every example with its data, and a clean document, give no warning.
TEST_F(ToolTest, ExamplesAndACleanDocumentGiveNoWarning) {
  for (const char* name : {"ticket", "factura", "etiquetas", "ticket_rollo"}) {
    // The definition and its data are read from the source tree; the PDF has a relative name and
    // so lands in the test's directory.
    const std::string definition = Example(std::string(name) + ".def");
    const Outcome check = Tool({"check", definition, "--strict"});
    // An expectation, not an assertion, so one failing example does not hide the results of the
    // others.
    EXPECT_EQ(check.status, 0) << name << ":\n" << check.out << check.err;
    const Outcome render =
        Tool({"render", definition, "--data", Example(std::string(name) + ".json"), "-o",
              std::string(name) + ".pdf", "--strict"});
    EXPECT_EQ(render.status, 0) << name << ":\n" << render.err;
    EXPECT_EQ(render.err, "") << name;
  }
  Put("d.def", kReceipt);
  Put("d.json", kLines);
  // The page option gives no warning here, unlike on A4, because PAPEL 80 200 is a paper with its
  // own measures. The width stays 80, so the fields still fit, and two bands of 5 mm fit easily in
  // 150 - 5 - 5 = 140.
  const Outcome clean = Tool(
      {"render", "d.def", "--data", "d.json", "-o", "out.pdf", "--page", "80", "150", "--strict"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_EQ(clean.err, "");
}

}  // namespace
}  // namespace kolvex::tool::testing
