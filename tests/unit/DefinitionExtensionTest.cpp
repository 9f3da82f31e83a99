/*
 * Tests statements that the reader accepts and also reports with a note of kind Extension, whose
 * text is compared in full: paper of length 0, the page count TOTPAG and the TERMICA statement.
 * The last test makes sure that the ordinary forms leave no such note.
 */
#include <gtest/gtest.h>

#include "DefinitionFixture.h"

namespace kolvex::testing {
namespace {

TEST_F(Definition, ExtensionsAreReadAndNamedAsSuch) {
  Read(
      "MEDIDA MILIMETROS PAPEL 80 0\n"
      "BANDA PIE PIEPAGINA CAMPO N SISTEMA VALOR NUMPAG CAMPO T SISTEMA VALOR TOTPAG VALOR ' de '");
  EXPECT_EQ(report.Page.PaperSize(), TQRPaperSize::Custom);
  EXPECT_DOUBLE_EQ(report.Page.Width(), 80);
  EXPECT_DOUBLE_EQ(report.Page.Length(), 0);
  EXPECT_EQ(Field<TQRSysData>(0, 1).Data, qrsPageCount);
  EXPECT_EQ(
      Noted(ReadNote::Extension),
      (std::vector<std::string>{"PAPEL de largo 0: pagina continua", "TOTPAG: numero de paginas"}));
}

TEST_F(Definition, TermicaNamesTheReceiptPrinterOrRefusesIt) {
  struct Case {
    const char* text;
    ThermalUse use;
    int dpi, dots;
    const char* note;
  };
  // Omitted numbers become 203 dpi and 0 dots, and the note shows the values after that filling
  // in.
  const Case cases[] = {
      {"TERMICA 203 576", ThermalUse::Always, 203, 576,
       "TERMICA 203 576: impresora termica ESC/POS"},
      {"TERMICA 180", ThermalUse::Always, 180, 0, "TERMICA 180 0: impresora termica ESC/POS"},
      {"TERMICA", ThermalUse::Always, 203, 0, "TERMICA 203 0: impresora termica ESC/POS"},
      {"TERMICA NO", ThermalUse::Never, 203, 0, "TERMICA NO: siempre PDF a las impresoras"},
      // Kept as read: the stream's maker names what is wrong with them.
      {"TERMICA 0 99999", ThermalUse::Always, 0, 99999,
       "TERMICA 0 99999: impresora termica ESC/POS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // All rounds share one report, so notes are cleared and bands counted afresh. Each TERMICA
    // must also replace the whole earlier setting: the bare one gives 203 after the 180 before it.
    // From the second round on D is a taken name, but the band is still added.
    notes.clear();
    const std::size_t bands = report.Bands().size();
    Read(std::string(c.text) + "\nBANDA D DETALLE CAMPO X");
    EXPECT_EQ(report.Thermal.Use, c.use);
    EXPECT_EQ(report.Thermal.Dpi, c.dpi);
    EXPECT_EQ(report.Thermal.Dots, c.dots);
    EXPECT_EQ(Noted(ReadNote::Extension), std::vector<std::string>{c.note});
    EXPECT_EQ(report.Bands().size(), bands + 1);  // what follows is read on
  }
}

TEST_F(Definition, WithoutExtensionsNothingIsNoted) {
  Read("PAPEL 80 200 BANDA PIE PIEPAGINA CAMPO N SISTEMA VALOR NUMPAG");
  EXPECT_TRUE(Noted(ReadNote::Extension).empty());
}

}  // namespace
}  // namespace kolvex::testing
