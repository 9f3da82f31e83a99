// Which form a print takes, the driver's drawing or a receipt printer's
// ESC/POS stream, and how the report knows whether its printer was named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeSystem.h"
#include "engine/Masks.h"
#include "engine/PrintForm.h"
#include "engine/QRPrinter.h"
#include "engine/Warnings.h"
#include "model/RepDef.h"

namespace kolvex::testing {
namespace {

using How = PrinterChoice::How;

// Expected when ThermalUse::Always meets a printer with a driver that was reached as the default.
// The test compares the whole text, so the name Oficina and the closing newline both count.
const char kNoMaskWarning[] =
    "AVISO: TERMICA sin impresora nombrada (IMPRESORA o SetPrinter): la predeterminada, Oficina, "
    "tiene controlador y no recibe ESC/POS\n";
// The same fall back to drawing, but here a mask was given and matched nothing, so the text quotes
// it. The mask must stay equal to the one the loop below puts into the choice.
const char kUnmatchedWarning[] =
    "AVISO: TERMICA: ninguna impresora responde a la mascara \"*Caja*\"; la predeterminada, "
    "Oficina, tiene controlador y no recibe ESC/POS\n";

// Under Auto the stream needs both a queue without a driver and paper no wider than a roll: 112 mm
// passes, 112.5 mm does not. Always ignores the width, but a printer with a driver must then have
// been named. Never draws even on a raw queue.
TEST(ChoosePrintForm, EscPosOnlyWhereAReceiptPrinterWasMeant) {
  struct Case {
    const char* what;
    ThermalUse thermal;
    How way;
    bool hasDriver;
    double widthMM;
    PrintForm form;
    // The complete warning text; empty means the choice must be made silently.
    const char* warnings;
  };
  const PrintForm E = PrintForm::EscPos, D = PrintForm::Drawing;
  const Case cases[] = {
      {"raw queue, a roll", ThermalUse::Auto, How::Named, false, 80, E, ""},
      {"raw default, a wide roll", ThermalUse::Auto, How::Default, false, 112, E, ""},
      {"raw queue, A4: an office printer", ThermalUse::Auto, How::Named, false, 210, D, ""},
      {"raw queue, just wider than a roll", ThermalUse::Auto, How::Named, false, 112.5, D, ""},
      {"driver, a roll", ThermalUse::Auto, How::Named, true, 80, D, ""},
      {"TERMICA NO, raw queue", ThermalUse::Never, How::Named, false, 80, D, ""},
      {"TERMICA, raw queue, A4", ThermalUse::Always, How::Default, false, 210, E, ""},
      {"TERMICA, raw default for a mask of none", ThermalUse::Always, How::Unmatched, false, 80, E,
       ""},
      {"TERMICA, a named printer with a driver", ThermalUse::Always, How::Named, true, 80, E, ""},
      {"TERMICA, the default with a driver", ThermalUse::Always, How::Default, true, 80, D,
       kNoMaskWarning},
      {"TERMICA, the default with a driver for a mask of none", ThermalUse::Always, How::Unmatched,
       true, 80, D, kUnmatchedWarning},
  };
  for (const Case& c : cases) {
    // The text is compared whole, so each case has to start with none.
    ClearWarnings();
    const PrinterChoice choice{c.way, c.way == How::Default ? "" : "*Caja*"};
    EXPECT_EQ(ChoosePrintForm(c.thermal, choice, {"Oficina", c.hasDriver}, c.widthMM), c.form)
        << c.what;
    EXPECT_EQ(WarningsText(), c.warnings) << c.what;
  }
  ClearWarnings();
}

// What the printer's choice is, after the statement or the calls that made it.
class PrinterChoiceOfAReport : public ::testing::Test {
 protected:
  // The cases' indices follow this order: Oficina is 0, Caja termica is 1.
  void SetUp() override { fake_.SetPrinters({"Oficina", "Caja termica"}); }
  void TearDown() override { ClearWarnings(); }
  FakeSystem fake_;
};

TEST_F(PrinterChoiceOfAReport, AMaskThatFoundAPrinterNamedItOneThatFoundNoneDidNot) {
  struct Case {
    const char* currentMask;     // the engine's current printer chosen so; null: never chosen
    const char* definitionMask;  // IMPRESORA; null: none, the report follows the current printer
    // A report whose own mask finds nothing ends at -1, while one that follows a current printer
    // selected with -1 ends at 0.
    int index;
    PrinterChoice choice;
  };
  const Case cases[] = {
      {nullptr, nullptr, 0, {}},
      {nullptr, "*termica*", 1, {How::Named, "*termica*"}},
      {nullptr, "*Nada*", -1, {How::Unmatched, "*Nada*"}},
      {nullptr, "", -1, {}},  // an empty mask names the default
      {"Caja*", nullptr, 1, {How::Named, "Caja*"}},
      {"Nada", nullptr, 0, {How::Unmatched, "Nada"}},
      {"Caja*", "*Nada*", -1, {How::Unmatched, "*Nada*"}},  // the statement counts
  };
  for (const Case& c : cases) {
    const std::string trace = std::string(c.currentMask ? c.currentMask : "-") + " / " +
                              (c.definitionMask ? c.definitionMask : "-");
    TQRPrinter& printer = TQRPrinter::Instance();
    if (c.currentMask) {
      // One index feeds both the selection and the choice, so they agree: "Caja*" gives 1 and a
      // named choice, "Nada" an unmatched one.
      const int index = IndiceImpresora(c.currentMask);
      printer.SelectPrinter(index, ChoiceOfMask(c.currentMask, index));
    } else {
      // The printer is a single shared instance, so an earlier selection would otherwise carry
      // over into this case.
      printer.SelectPrinter(-1);
    }
    TQRep report;
    // Following comes first, and a mask set afterwards overrides it: with "Caja*" current and
    // "*Nada*" in the report, the result is -1 and unmatched, not 1.
    report.PrinterSettings.FollowCurrentPrinter();
    if (c.definitionMask) report.PrinterSettings.PrinterMask = c.definitionMask;
    ResuelvaImpresora(report);
    EXPECT_EQ(report.PrinterSettings.PrinterIndex(), c.index) << trace;
    EXPECT_EQ(report.PrinterSettings.Choice(), c.choice) << trace;
  }
  // The shared instance outlives this test, and TearDown clears only the warnings.
  TQRPrinter::Instance().SelectPrinter(-1);
}

// A choice holds only for an index in the present list: 1 is gone once the list has a single
// printer, and 5 was never in it.
TEST_F(PrinterChoiceOfAReport, AnotherPrinterListForgetsTheChoice) {
  TQRPrinter::Instance().SelectPrinter(1, {How::Named, "Caja*"});
  EXPECT_TRUE(TQRPrinter::Instance().CurrentChoice().Named());
  fake_.SetPrinters({"Otra"});
  EXPECT_EQ(TQRPrinter::Instance().CurrentChoice(), PrinterChoice{});
  // A printer the list does not have is no named choice either.
  TQRPrinter::Instance().SelectPrinter(5, {How::Named, "X"});
  EXPECT_EQ(TQRPrinter::Instance().CurrentChoice(), PrinterChoice{});
}

}  // namespace
}  // namespace kolvex::testing
