// What a layout's geometry shows of its own mistakes: the run tells what
// depends on the values and the page it prints on, once per field or band
// with a count, and leaves alone what reading the definition told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutFixture.h"
#include "engine/LayoutChecks.h"
#include "engine/Warnings.h"
#include "parser/ReaderState.h"
#include "parser/ReportStatements.h"

namespace kolvex::testing {
namespace {

class LayoutMistakes : public ::testing::Test {
 protected:
  LayoutMistakes() { ClearWarnings(); }
  ~LayoutMistakes() override { ClearWarnings(); }

  // Detail records of one value each for the band's first field.
  void Details(TQRBand& band, const std::vector<std::string>& values) {
    const int index = laid.report.BandIndex(&band);
    for (const std::string& value : values) {
      laid.report.AlmaceneItem(index, 0, value.c_str());
      laid.report.NuevoRegistro();
    }
  }

  LaidReport laid{80, 100};
};

// 2 mm a character: "WWWWWWWWWWWWWWWWWWWWWWWWW" is 50 mm wide from 40 mm.
TEST_F(LayoutMistakes, AFieldGrowingPastThePaperIsToldOnceWithItsCountAndFarthestReach) {
  TQRBand& band = laid.Band(rbDetail, "LINEA", 5);
  TQRLabel& note = laid.Text(band, "", 40, 0, 10, 5);
  note.AutoSize = true;
  note.SetName("NOTA");
  Details(band, {"corto", std::string(25, 'W'), std::string(30, 'W'), "x"});
  laid.Run();
  EXPECT_EQ(WarningsText(),
            "AVISO: Campo fuera del area imprimible: el campo NOTA de la banda LINEA llega a 100 "
            "mm y el area imprimible mide 80 mm de ancho: se corta en el borde del papel, de 80 "
            "mm; 2 impresiones, la primera en la pagina 1\n");
}

TEST_F(LayoutMistakes, InColumnsTheColumnIsTheRoomAcross) {
  laid.report.Page.SetColumns(2);
  TQRBand& band = laid.Band(rbDetail, "ETIQUETA", 10);
  laid.Text(band, "", 20, 0, 30, 5).SetName("PRECIO");
  Details(band, {"1", "2", "3"});
  laid.Run();
  EXPECT_EQ(WarningsText(),
            "AVISO: Campo fuera del area imprimible: el campo PRECIO de la banda ETIQUETA llega "
            "a 50 mm y la columna mide 40 mm de ancho: se imprime sobre la columna siguiente; 3 "
            "impresiones, la primera en la pagina 1\n");
}

// A text that stretches grows its band, room below it kept: past what a page
// holds, the band is cut.
TEST_F(LayoutMistakes, ABandStretchedPastThePageIsToldAsCut) {
  TQRBand& band = laid.Band(rbDetail, "LINEA", 50);
  TQRLabel& text = laid.Text(band, "", 0, 0, 10, 5);
  text.AutoStretch = true;
  text.SetName("NOTA");
  std::string words;
  for (int i = 0; i < 40; ++i) words += "WWWW ";  // a line each
  Details(band, {words});
  laid.Run();
  // The text stretches as deep as the page (100 mm); 45 mm stay below it.
  EXPECT_NE(WarningsText().find(
                "AVISO: Banda mas alta que la pagina: la banda LINEA mide 145 mm y en la pagina "
                "caben 100 mm: se imprime cortada a 100 mm; 1 impresion, la primera en la pagina "
                "1\n"),
            std::string::npos)
      << WarningsText();
}

struct ReadCase {
  const char* name;
  double pageWidth;  // of the run; the definition was checked on 80 mm
  const char* warnings;
};

class ToldAtReading : public LayoutMistakes, public ::testing::WithParamInterface<ReadCase> {};

// A field below its band and past 80 mm: told at reading; on another page
// the run tells what passes that page.
TEST_P(ToldAtReading, IsNotToldAgainOnTheSamePage) {
  TQRBand& band = laid.Band(rbDetail, "LINEA", 5);
  laid.Text(band, "", 60, 2, 30, 5).SetName("IMPORTE");
  laid.report.CheckedLayout = TQRCheckedLayout{true, PrintableAreaOf(laid.report.Page)};
  laid.report.Page.SetWidth(GetParam().pageWidth);
  Details(band, {"1", "2"});
  laid.Run();
  EXPECT_EQ(WarningsText(), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(
    LayoutMistakes, ToldAtReading,
    ::testing::Values(ReadCase{"SamePage", 80, ""},
                      ReadCase{"NarrowerPage", 70,
                               "AVISO: Campo fuera del area imprimible: el campo IMPORTE de la "
                               "banda LINEA llega a 90 mm y el area imprimible mide 70 mm de "
                               "ancho: se corta en el borde del papel, de 70 mm; 2 impresiones, "
                               "la primera en la pagina 1\n"},
                      ReadCase{"WidePage", 100, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Without reading, the run finds the field below its band too.
TEST_F(LayoutMistakes, WithoutReadingTheRunFindsAFieldBelowItsBand) {
  TQRBand& band = laid.Band(rbDetail, "LINEA", 5);
  laid.Text(band, "", 0, 2, 30, 5).SetName("ARTICULO");
  Details(band, {"1"});
  laid.Run();
  EXPECT_EQ(WarningsText(),
            "AVISO: Campo fuera de su banda: el campo ARTICULO de la banda LINEA baja hasta 7 mm "
            "y la banda mide 5 mm: se imprime sobre lo que sigue a la banda; 1 impresion, la "
            "primera en la pagina 1\n");
}

struct CommaCase {
  const char* definition;
  std::vector<std::string> decimalCommas;
  std::vector<std::string> skipped;
};

class DecimalComma : public ::testing::TestWithParam<CommaCase> {};

// Only a comma between digits, touching both, is a decimal mark written wrong.
TEST_P(DecimalComma, IsNotedOnceAndOnlyBetweenDigits) {
  TQRep report;
  std::vector<ReadNote> notes;
  ReaderState state(GetParam().definition, ReadOptions{&notes});
  state.SigToken();
  LeaReporte(report, state);
  std::vector<std::string> commas, skipped;
  for (const ReadNote& note : notes)
    (note.kind == ReadNote::DecimalComma ? commas : skipped).push_back(note.text);
  EXPECT_EQ(commas, GetParam().decimalCommas);
  EXPECT_EQ(skipped, GetParam().skipped);
}

INSTANTIATE_TEST_SUITE_P(
    LayoutMistakes, DecimalComma,
    ::testing::Values(
        CommaCase{
            "BANDA B ALTO 4,5",
            {"4,5: los decimales se escriben con punto, 4.5; con coma se lee 4 y se omite ,5"},
            {}},
        CommaCase{"MARGEN 3,25 4",
                  {"3,25: los decimales se escriben con punto, 3.25; con coma se lee 3 y se omite "
                   ",25"},
                  {"4"}},
        CommaCase{"BANDA B ALTO 4 , 5", {}, {",", "5"}},
        CommaCase{"BANDA B ALTO 4, 5", {}, {",", "5"}},
        CommaCase{"BANDA B ALTO 4 ,5", {}, {",", "5"}},
        CommaCase{"BANDA B ALTO 4,X", {}, {",", "X"}}));

}  // namespace
}  // namespace kolvex::testing
