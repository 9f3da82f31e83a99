/*
 * Checks the statements that apply to the report as a whole, and how reading behaves around them:
 * what is skipped, what an error leaves behind, which files are read at all. Small texts go
 * through Read, which also looks up the printer. The DefinitionFile tests call LeaDefinicion on
 * real paths instead and end with the complete receipt example. Expected sizes are in millimetres,
 * whatever unit the definition uses.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "DefinitionFixture.h"

namespace kolvex::testing {
namespace {

// A definition without bands, and the check that its report must pass. The name becomes part of
// the test name, so it may hold only letters and digits.
struct ReportCase {
  const char* name;
  std::string text;
  std::function<void(const TQRep&)> check;
};

class ReportStatements : public Definition, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportStatements, SetTheReport) {
  Read(GetParam().text);
  GetParam().check(report);
  // This holds for every case, including the one with a field but no band to put it in.
  EXPECT_TRUE(report.Bands().empty());
}

// Takes the margins in the order in which MARGEN lists them: left, top, right, bottom.
void ExpectMargins(const TQRep& r, double left, double top, double right, double bottom) {
  EXPECT_DOUBLE_EQ(r.Page.LeftMargin, left);
  EXPECT_DOUBLE_EQ(r.Page.TopMargin, top);
  EXPECT_DOUBLE_EQ(r.Page.RightMargin, right);
  EXPECT_DOUBLE_EQ(r.Page.BottomMargin, bottom);
}

void ExpectPage(const TQRep& r, TQRPaperSize size, double width, double length) {
  EXPECT_EQ(r.Page.PaperSize(), size);
  EXPECT_DOUBLE_EQ(r.Page.Width(), width);
  EXPECT_DOUBLE_EQ(r.Page.Length(), length);
}

// Unquoted words reach the report in capitals and quoted text keeps its case, hence "TICKET" but
// "Ticket de venta"; likewise 'titulo' in quotes is no keyword. In CARACTERES ten units across or
// six down make an inch, so MARGEN 10 6 20 12 gives 25.4, 25.4, 50.8 and 50.8 mm. The mask
// '*TERMICA*' fits the printers at 1 and 3, and the first one wins.
INSTANTIATE_TEST_SUITE_P(
    Definition, ReportStatements,
    ::testing::Values(
        ReportCase{"TitleQuoted", "TITULO 'Ticket de venta'",
                   [](const TQRep& r) { EXPECT_EQ(r.ReportTitle, "Ticket de venta"); }},
        ReportCase{"TitleWordInCapitals", "titulo Ticket",
                   [](const TQRep& r) { EXPECT_EQ(r.ReportTitle, "TICKET"); }},
        ReportCase{"LaterStatementOverrides", "TITULO uno TITULO dos",
                   [](const TQRep& r) { EXPECT_EQ(r.ReportTitle, "DOS"); }},
        ReportCase{"Columns", "COLUMNAS 3", [](const TQRep& r) { EXPECT_EQ(r.Page.Columns(), 3); }},
        ReportCase{"ColumnsWithoutNumberIsOne", "COLUMNAS 3 COLUMNAS",
                   [](const TQRep& r) { EXPECT_EQ(r.Page.Columns(), 1); }},
        ReportCase{"ColumnsZeroLeavesThem", "COLUMNAS 3 COLUMNAS 0",
                   [](const TQRep& r) { EXPECT_EQ(r.Page.Columns(), 3); }},
        // The equals sign makes the value absent, and 2 is then skipped.
        ReportCase{"EqualsSignIsAToken", "COLUMNAS 3 COLUMNAS = 2",
                   [](const TQRep& r) { EXPECT_EQ(r.Page.Columns(), 1); }},
        ReportCase{"UnitUnrecognisedIsInchesAndConsumed", "MEDIDA METROS MARGEN 1",
                   [](const TQRep& r) {
                     // METROS is taken as the value of MEDIDA, so MARGEN is the next statement and
                     // its 1 counts as an inch.
                     EXPECT_EQ(r.Units, TQRUnit::Inches);
                     EXPECT_DOUBLE_EQ(r.Page.LeftMargin, 25.4);
                   }},
        ReportCase{"MarginsLeftTopRightBottom", "MARGEN 10 15 10 20",
                   [](const TQRep& r) { ExpectMargins(r, 10, 15, 10, 20); }},
        ReportCase{"FewerMarginsLeaveTheOthers", "MARGEN 1 2 3 4 MARGEN 7 8",
                   [](const TQRep& r) { ExpectMargins(r, 7, 8, 3, 4); }},
        ReportCase{"MarginsWithoutNumbersThenStatement", "MARGEN MEDIDA PULGADAS",
                   [](const TQRep& r) {
                     // MEDIDA is not a number, so MARGEN changes nothing and leaves the word to
                     // start the next statement.
                     ExpectMargins(r, 0, 0, 0, 0);
                     EXPECT_EQ(r.Units, TQRUnit::Inches);
                   }},
        ReportCase{"UnitAppliesToLaterStatementsOnly", "MARGEN 10 MEDIDA PULGADAS MARGEN 1 1 1",
                   [](const TQRep& r) { ExpectMargins(r, 25.4, 25.4, 25.4, 0); }},
        ReportCase{"CharactersAreWiderThanTheyAreHigh", "MEDIDA CARACTERES MARGEN 10 6 20 12",
                   [](const TQRep& r) { ExpectMargins(r, 25.4, 25.4, 50.8, 50.8); }},
        ReportCase{"PaperKeyword", "PAPEL 80 200 PAPEL a5",
                   [](const TQRep& r) { ExpectPage(r, TQRPaperSize::A5, 148, 210); }},
        ReportCase{"PaperCustomSize", "MEDIDA MILIMETROS PAPEL 80 200",
                   [](const TQRep& r) { ExpectPage(r, TQRPaperSize::Custom, 80, 200); }},
        ReportCase{"PaperInInches", "MEDIDA PULGADAS PAPEL 8.5 11",
                   [](const TQRep& r) { ExpectPage(r, TQRPaperSize::Custom, 215.9, 279.4); }},
        ReportCase{"PaperWidthOnlyKeepsLength", "PAPEL 100",
                   [](const TQRep& r) { ExpectPage(r, TQRPaperSize::Custom, 100, 297); }},
        ReportCase{"PaperUnknownWordIsCustomKeepingTheSize", "PAPEL ROLLO TITULO x",
                   [](const TQRep& r) {
                     // ROLLO is consumed and makes the paper custom, but the 210 by 297 of the A4
                     // sheet set in the fixture stays.
                     ExpectPage(r, TQRPaperSize::Custom, 210, 297);
                     EXPECT_EQ(r.ReportTitle, "X");
                   }},
        ReportCase{"PaperDefaultIsNotCustom", "PAPEL DEFAULT",
                   [](const TQRep& r) { ExpectPage(r, TQRPaperSize::Default, 210, 297); }},
        // Numbers after a keyword are no part of PAPEL: they are skipped.
        ReportCase{"PaperKeywordTakesNoNumbers", "PAPEL A5 80 200",
                   [](const TQRep& r) { ExpectPage(r, TQRPaperSize::A5, 148, 210); }},
        ReportCase{"Font", "FUENTE 'Courier New' 9 AZUL SUBRAYADO",
                   [](const TQRep& r) {
                     EXPECT_EQ(r.Font, (TFont{"Courier New", 9, 0xFF0000, fsUnderline}));
                   }},
        ReportCase{"PrinterMask", "IMPRESORA '*TERMICA*'",
                   [](const TQRep& r) { EXPECT_EQ(r.PrinterSettings.PrinterIndex(), 1); }},
        ReportCase{"PrinterWordFindsNameInAnyCase", "IMPRESORA 'laser oficina'",
                   [](const TQRep& r) { EXPECT_EQ(r.PrinterSettings.PrinterIndex(), 2); }},
        ReportCase{"PrinterNoMatchIsDefault", "IMPRESORA 1 IMPRESORA NINGUNA",
                   [](const TQRep& r) { EXPECT_EQ(r.PrinterSettings.PrinterIndex(), -1); }},
        // A misspelt keyword costs only itself; its value is skipped or acted on.
        ReportCase{"MisspeltKeyword", "TITULOS 'x' MEDIDA PULGADAS TITULO y",
                   [](const TQRep& r) {
                     // TITULOS and 'x' are skipped one at a time, so reading is back in step at
                     // MEDIDA.
                     EXPECT_EQ(r.ReportTitle, "Y");
                     EXPECT_EQ(r.Units, TQRUnit::Inches);
                   }},
        ReportCase{"QuotedKeywordOnlyInCapitals", "'TITULO' a 'titulo' b",
                   [](const TQRep& r) { EXPECT_EQ(r.ReportTitle, "A"); }},
        ReportCase{"CommentsBetweenStatements",
                   "REM a\n/* TITULO no */ TITULO si -- TITULO no\n# TITULO no\n",
                   [](const TQRep& r) { EXPECT_EQ(r.ReportTitle, "SI"); }},
        // A comment where a value is expected is the value, or leaves it absent.
        ReportCase{"CommentTakenAsValue", "TITULO -- x\nCOLUMNAS 2 COLUMNAS /* 5 */ 4",
                   [](const TQRep& r) {
                     // The comment mark itself becomes the title. After COLUMNAS it is not a
                     // number, so the value counts as absent and gives 1, not 4.
                     EXPECT_EQ(r.ReportTitle, "--");
                     EXPECT_EQ(r.Page.Columns(), 1);
                   }},
        ReportCase{"FieldBeforeAnyBandIsSkipped", "CAMPO X VALOR 'a'",
                   [](const TQRep& r) { EXPECT_TRUE(r.Components().empty()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading a definition must work without asking the system for printers; only ResuelvaImpresora
// turns the mask into an index. The test therefore drives the reader by hand, because Read would
// do both steps at once.
TEST_F(Definition, TheReaderKeepsThePrinterMaskAndAsksForNoPrinter) {
  int lists = 0;
  // A copy of the services in force, with only the printer list replaced by one that counts its
  // calls.
  SystemServices counting = System();
  counting.ListPrinters = [&lists] {
    ++lists;
    return PrinterList{{"Termica"}, 0};
  };
  system_.Install(counting);
  ReaderState state("IMPRESORA '*TERMICA*' TITULO t", ReadOptions{&notes});
  // LeaReporte starts from the current token, so the first one must be loaded beforehand.
  state.SigToken();
  LeaReporte(report, state);
  EXPECT_EQ(report.PrinterSettings.PrinterMask, "*TERMICA*");
  // Until the mask is resolved, the index stays at -1, the value for the default printer.
  EXPECT_EQ(report.PrinterSettings.PrinterIndex(), -1);
  EXPECT_EQ(report.ReportTitle, "T");
  EXPECT_EQ(lists, 0);
  ResuelvaImpresora(report);
  // Case is ignored, so the mask fits "Termica", the first and only name in the list.
  EXPECT_EQ(report.PrinterSettings.PrinterIndex(), 0);
  EXPECT_EQ(lists, 1);
}

TEST_F(Definition, PrinterWithNoPrinterInstalledIsDefault) {
  InstallPrinters({});
  // The mask fits any name, so only the empty list can lead to -1.
  Read("IMPRESORA '*'");
  EXPECT_EQ(report.PrinterSettings.PrinterIndex(), -1);
}

TEST_F(Definition, StatementsAfterTheFirstBandAreNotTheReport) {
  // Once a band has begun, FUENTE sets the font of that band and the report keeps its size of 10.
  // The other report statements are no longer known there, so each keyword and each value is
  // skipped separately.
  Read("TITULO antes BANDA B DETALLE TITULO despues MEDIDA PULGADAS FUENTE Arial 14 COLUMNAS 4");
  EXPECT_EQ(report.ReportTitle, "ANTES");
  EXPECT_EQ(report.Units, TQRUnit::MM);
  EXPECT_EQ(report.Page.Columns(), 1);
  EXPECT_EQ(report.Font.Size, 10);
  ASSERT_EQ(report.Bands().size(), 1u);
  EXPECT_EQ(Band(0).Font, (TFont{"ARIAL", 14, clBlack, 0}));
  EXPECT_EQ(Noted(ReadNote::SkippedToken),
            (std::vector<std::string>{"TITULO", "DESPUES", "MEDIDA", "PULGADAS", "COLUMNAS", "4"}));
}

TEST_F(Definition, SkippedTokensAreNotedWithTheirPlace) {
  Read("TITULO a\n  ; COLUMNA 2\n-- nota\nMEDIDA MILIMETROS */");
  // Neither the comment line nor the stray closing mark at the end adds a note.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].text, ";");
  EXPECT_EQ(notes[0].line, 2);
  EXPECT_EQ(notes[0].column, 3);
  EXPECT_EQ(notes[1].text, "COLUMNA");
  EXPECT_EQ(notes[2].text, "2");
  // Columns count from 1 and include the indent: the semicolon is at 3, COLUMNA fills 5 to 11, and
  // the 2 is at 13.
  EXPECT_EQ(notes[2].column, 13);
}

// Reading ends at the error; every setting and band read before it stays.
TEST_F(Definition, ErrorInThirdBandKeepsWhatWasRead) {
  const std::string text =
      "TITULO t MEDIDA MILIMETROS\n"
      "BANDA UNO TITULO ALTO 5\n"
      "BANDA DOS DETALLE CAMPO A ALTO 3\n"
      "BANDA TRES RESUMEN ALTO 1..5 CAMPO B\n"
      "BANDA CUATRO\n";
  EXPECT_THROW(Read(text), KolvexError);
  // TRES was added before its height was read, so it counts; CUATRO lies beyond the error.
  ASSERT_EQ(report.Bands().size(), 3u);
  EXPECT_EQ(report.ReportTitle, "T");
  EXPECT_EQ(Band(1).Controls().size(), 1u);
  EXPECT_EQ(Band(2).Name(), "TRES");
  EXPECT_TRUE(Band(2).Controls().empty());
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().kind, ReadNote::ConversionError);
  EXPECT_EQ(notes.back().line, 4);
  // The place is that of the bad number, not of its keyword: ALTO starts at column 20 and 1..5 at
  // column 25.
  EXPECT_EQ(notes.back().column, 25);
}

class DefinitionFile : public Definition {};

// Only regular files are read: opening a pipe would wait for a writer forever.
TEST_F(DefinitionFile, MissingFileDirectoryOrPipeLeavesTheReportAsItWas) {
  // A title set beforehand shows that the calls neither clear nor replace what the report holds.
  report.ReportTitle = "antes";
  const std::string pipe = ::testing::TempDir() + "kolvex_pipe_" + std::to_string(getpid());
  // A pipe left by an earlier process with the same number would make mkfifo fail.
  std::remove(pipe.c_str());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // None of these four paths may throw; a path that cannot be read simply adds nothing.
  LeaDefinicion(report, pipe);
  std::remove(pipe.c_str());
  LeaDefinicion(report, ::testing::TempDir() + "no-such-definition.def");
  LeaDefinicion(report, ::testing::TempDir());
  LeaDefinicion(report, "");
  EXPECT_EQ(report.ReportTitle, "antes");
  EXPECT_TRUE(report.Components().empty());
}

TEST_F(DefinitionFile, EmptyOrCommentsOnlyReadsNothing) {
  // In the last text, the end-of-file character comes first, so the title after it is not read.
  // The report is shared by all four texts, which works because none of them may change it.
  for (const char* text : {"", "  \r\n\t", "REM nada\n/* nada */\n-- nada", "\x1a TITULO x"}) {
    TempFile file(text);
    LeaDefinicion(report, file.path(), ReadOptions{&notes});
    EXPECT_EQ(report.ReportTitle, "") << text;
    EXPECT_TRUE(report.Components().empty()) << text;
  }
  EXPECT_TRUE(notes.empty());
}

TEST_F(DefinitionFile, LastStatementWithoutLineBreakTakesEffect) {
  // The text ends right after the 14, so the number has to be completed by the end of the file
  // instead of a separator.
  TempFile file("BANDA B DETALLE\nCAMPO X ALTO 14");
  LeaDefinicion(report, file.path());
  ASSERT_EQ(report.Bands().size(), 1u);
  EXPECT_DOUBLE_EQ(Field<TQRLabel>(0, 0).Size.Height, 14);
}

// Counts the open descriptors of this process through /proc, which ties it to Linux. The one used
// for listing the directory is counted as well, but equally in each call, so two results can be
// compared.
std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

TEST_F(DefinitionFile, ErrorPassesOnAfterClosingTheFile) {
  TempFile file("TITULO t COLUMNAS 2.5 TITULO u");
  // Counted after TempFile has closed its stream, so any difference comes from the reading alone.
  const std::size_t before = OpenDescriptors();
  EXPECT_THROW(LeaDefinicion(report, file.path()), KolvexError);
  EXPECT_EQ(OpenDescriptors(), before);
  // The title before the bad number stays, and the one after it is not reached.
  EXPECT_EQ(report.ReportTitle, "T");
}

// Longer than one read block, so tokens cross the block boundary.
TEST_F(DefinitionFile, LongFileIsReadWhole) {
  std::string text = "BANDA B DETALLE\n";
  // These are comments of 36 bytes each, 720,000 in all. The band before them and the field after
  // them show that both ends of the file were read.
  for (int i = 0; i < 20000; ++i) text += "REM relleno para pasar de un bloque\n";
  text += "CAMPO ULTIMO ALTO 7";
  TempFile file(text);
  LeaDefinicion(report, file.path());
  ASSERT_EQ(Band(0).Controls().size(), 1u);
  EXPECT_EQ(Band(0).Controls()[0]->Name(), "ULTIMO");
}

TEST_F(DefinitionFile, ReceiptExample) {
  LeaDefinicion(report, KOLVEX_SOURCE_DIR "/examples/ticket.def", ReadOptions{&notes});
  // The example must read without a single skipped word or message, so a change to either the
  // example or the reader shows up here first.
  EXPECT_TRUE(notes.empty());
  EXPECT_TRUE(messages.messages.empty());

  EXPECT_EQ(report.ReportTitle, "Ticket de venta");
  EXPECT_EQ(report.Units, TQRUnit::MM);
  ExpectPage(report, TQRPaperSize::Custom, 80, 200);
  ExpectMargins(report, 3, 5, 3, 5);
  EXPECT_EQ(report.Page.Columns(), 1);
  EXPECT_EQ(report.Font, (TFont{"Courier New", 9, clBlack, 0}));
  ResuelvaImpresora(report);
  EXPECT_EQ(report.PrinterSettings.PrinterIndex(), 1);

  // One band of the example with its field names, both in the order of the file.
  struct Expected {
    std::string name;
    TQRBandType type;
    double height;
    bool alignToBottom;
    std::vector<std::string> fields;
  };
  const std::vector<Expected> bands = {
      {"CABECERA", rbPageHeader, 14, false, {"TIENDA", "FECHA"}},
      {"LINEA", rbDetail, 5, false, {"ARTICULO", "IMPORTE"}},
      {"TOTALES", rbSummary, 8, true, {"TOTAL"}},
      {"GRACIAS", rbPageFooter, 6, false, {"DESPEDIDA"}},
  };
  // An ASSERT, because Band throws on an index past the end if the report has fewer bands.
  ASSERT_EQ(report.Bands().size(), bands.size());
  for (std::size_t b = 0; b < bands.size(); ++b) {
    const TQRBand& band = Band(static_cast<int>(b));
    EXPECT_EQ(band.Name(), bands[b].name);
    EXPECT_EQ(band.BandType(), bands[b].type) << bands[b].name;
    EXPECT_DOUBLE_EQ(band.Height, bands[b].height) << bands[b].name;
    EXPECT_EQ(band.AlignToBottom, bands[b].alignToBottom) << bands[b].name;
    std::vector<std::string> fields;
    for (const TQRPrintable* c : band.Controls()) fields.push_back(c->Name());
    // Comparing whole lists catches a missing, extra or misplaced field.
    EXPECT_EQ(fields, bands[b].fields);
  }
  EXPECT_EQ(Band(0).Font, (TFont{"ARIAL", 12, clBlack, fsBold}));
  // A band whose definition names no font holds none, rather than a copy of the report's.
  EXPECT_FALSE(Band(1).Font.has_value());

  // Field also checks the kind, so these lines fail if a label or system field was read as
  // something else.
  auto& tienda = Field<TQRLabel>(0, 0);
  EXPECT_EQ(tienda.Caption, "Mi tienda");
  EXPECT_DOUBLE_EQ(tienda.Size.Width, 70);
  EXPECT_DOUBLE_EQ(tienda.Size.Height, 6);
  auto& fecha = Field<TQRSysData>(0, 1);
  EXPECT_EQ(fecha.Data, qrsDateTime);
  EXPECT_DOUBLE_EQ(fecha.Size.Top, 7);
  EXPECT_DOUBLE_EQ(fecha.Size.Width, 40);
  auto& importe = Field<TQRLabel>(1, 1);
  EXPECT_EQ(importe.Caption, "");
  EXPECT_EQ(importe.Alignment, taRightJustify);
  EXPECT_DOUBLE_EQ(importe.Size.Left, 52);
  auto& total = Field<TQRLabel>(2, 0);
  EXPECT_EQ(total.Font, (TFont{"ARIAL", 10, clBlack, fsBold}));
  EXPECT_DOUBLE_EQ(total.Size.Left, 40);
  EXPECT_DOUBLE_EQ(total.Size.Top, 1);
  EXPECT_DOUBLE_EQ(total.Size.Width, 32);
  EXPECT_EQ(Field<TQRLabel>(3, 0).Caption, "Gracias por su compra");
}

}  // namespace
}  // namespace kolvex::testing
