// A print from the preview window: the printer left as it was keeps the way
// the report came to it; another one picked there is named by the user.
#include <gtest/gtest.h>

#include "FakeSystem.h"
#include "engine/QRPrinter.h"
#include "lib/WindowPrinterChoice.h"
#include "model/RepDef.h"

namespace kolvex::testing {
namespace {

using How = PrinterChoice::How;

TEST(WindowPrinterChoice, APrinterPickedInTheWindowIsNamedTheOneLeftKeepsItsWay) {
  FakeSystem fake;
  fake.SetPrinters({"Oficina", "Caja"});
  struct Case {
    PrinterChoice report;  // how the report's printer, Oficina (0), was come to
    int picked;
    PrinterChoice window;
  };
  const Case cases[] = {
      {{}, 0, {}},
      {{How::Unmatched, "*TM*"}, 0, {How::Unmatched, "*TM*"}},
      {{How::Named, "Ofi*"}, 0, {How::Named, "Ofi*"}},
      {{}, 1, {How::Named, ""}},
      {{How::Unmatched, "*TM*"}, 1, {How::Named, ""}},
  };
  for (const Case& c : cases) {
    TQRep report;
    report.PrinterSettings.SetPrinterIndex(0, c.report);
    {
      WindowPrinterChoice window(report, c.picked, 2);
      EXPECT_EQ(report.PrinterSettings.Choice(), c.window) << c.picked << " " << c.report.Mask;
      EXPECT_EQ(report.PrinterSettings.PrinterIndex(), c.picked);
    }
    EXPECT_EQ(report.PrinterSettings.Choice(), c.report) << "the report's own comes back";
    EXPECT_EQ(report.PrinterSettings.PrinterIndex(), 0);
  }
}

}  // namespace
}  // namespace kolvex::testing
