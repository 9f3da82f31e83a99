/*
 * Checks the text a system-data field prints and the deferred marker handed back beside it. The
 * fixture fixes the clock, the title and the two numbers, so each parameter case can compare one
 * datum with a literal. A second test sends a label and an expression through the same function.
 */
#include <gtest/gtest.h>

#include <string>

#include "ReportFixture.h"
#include "engine/SysDataText.h"

namespace kolvex::testing {
namespace {

struct SysDataCase {
  TQRSysDataType data;
  std::string expected;
  DeferredValue deferred;
};

class SysDataTextTest : public ::testing::TestWithParam<SysDataCase> {
 protected:
  RunClock clock{"24/12/2026", "07:05", "24/12/2026 07:05"};
  std::string title = "Ticket de venta";
  // Two different numbers, so that the page number (3) and the detail number (17) cannot be
  // mistaken for each other.
  PrintingContext context{&clock, &title, 3, 17};
};

TEST_P(SysDataTextTest, TextThenTheDatum) {
  const SysDataCase& c = GetParam();
  TQRep report;
  TQRSysData& field = report.Create<TQRSysData>();
  field.Data = c.data;
  field.Text = "Dato: ";
  std::string scratch;
  // Starts at a value that no case expects, so a call that leaves it untouched fails.
  DeferredValue deferred = DeferredValue::PageCount;
  EXPECT_EQ(TextAtPrinting(field, context, scratch, deferred), "Dato: " + c.expected);
  EXPECT_EQ(deferred, c.deferred);
}

// The detail count yields only the prefix "Dato: " and the marker; the other data are printed at
// once.
INSTANTIATE_TEST_SUITE_P(
    EveryDatum, SysDataTextTest,
    ::testing::Values(SysDataCase{qrsTime, "07:05", DeferredValue::None},
                      SysDataCase{qrsDate, "24/12/2026", DeferredValue::None},
                      SysDataCase{qrsDateTime, "24/12/2026 07:05", DeferredValue::None},
                      SysDataCase{qrsPageNumber, "3", DeferredValue::None},
                      SysDataCase{qrsReportTitle, "Ticket de venta", DeferredValue::None},
                      SysDataCase{qrsDetailCount, "", DeferredValue::DetailCount},
                      SysDataCase{qrsDetailNo, "17", DeferredValue::None}));

TEST(TextAtPrinting, CaptionAndConstantExpression) {
  TQRep report;
  PrintingContext context;
  std::string scratch;
  // Not None, so the check after the label shows that plain text resets it.
  DeferredValue deferred = DeferredValue::DetailCount;
  TQRLabel& label = report.Create<TQRLabel>();
  label.Caption = "Pan";
  EXPECT_EQ(TextAtPrinting(label, context, scratch, deferred), "Pan");
  EXPECT_EQ(deferred, DeferredValue::None);
  TQRExpr& expr = report.Create<TQRExpr>();
  expr.Expression = QuoteLiteral("O'Brien");
  EXPECT_EQ(TextAtPrinting(expr, context, scratch, deferred), "O'Brien");
  expr.Expression.clear();
  EXPECT_EQ(TextAtPrinting(expr, context, scratch, deferred), "");
}

}  // namespace
}  // namespace kolvex::testing
