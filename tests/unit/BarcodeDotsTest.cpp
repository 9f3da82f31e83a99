// The whole-dot rule: every module of a barcode takes the same whole number of
// device dots, the largest that fits the field.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "LayoutFixture.h"
#include "engine/BarcodeEncoder.h"
#include "engine/BarsOnDots.h"
#include "engine/LayoutBarcode.h"
#include "engine/Units.h"

namespace kolvex::testing {
namespace {

class BarcodeDotsTest : public ::testing::Test {
 protected:
  const BarsItem& Lay(TBarType type, const std::string& text, PageRect field) {
    barcode.BarType = type;
    barcode.Text = text;
    items.clear();
    LayBarcode(barcode, field, metrics, items);
    for (const PageItem& item : items)
      if (auto* bars = std::get_if<BarsItem>(&item)) return *bars;
    ADD_FAILURE() << "no bars";
    static const BarsItem none;
    return none;
  }

  TQRep report;
  TBarCode& barcode = report.Create<TBarCode>();
  FixedPitchMetrics metrics;
  std::vector<PageItem> items;
};

// Dots of an element of `halfModules` at n dots per module.
int64_t Expected(int halfModules, int n) { return (halfModules * n + 1) / 2; }

// A field too small for one dot per module used to get a symbol wider than
// itself, over whatever lay beside it: its bars now stay inside.
TEST_F(BarcodeDotsTest, AFieldTooSmallForOneDotPerModuleKeepsEveryBarInside) {
  const struct {
    TBarType type;
    std::string value;
    double fieldMM, dpi;
  } cases[] = {{btEAN13, "590123412345", 10, 150},
               {btCode128, "Kolvex 2024", 8, 203},
               {btQRM, "https://kolvex.example/factura/12345", 5, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const PageRect field{12.3, 40.7, c.fieldMM, c.fieldMM};
    const BarsItem& bars = Lay(c.type, c.value, field);
    const DotGrid grid = DotGrid::AtDpi(c.dpi);
    EXPECT_EQ(DotsPerModuleOn(bars, grid), 0);
    const BarsInDots dots = PlaceBarsOnDots(bars, grid);
    ASSERT_FALSE(dots.Bars.empty());
    const int64_t left = std::llround(field.X * grid.DotsPerMMX),
                  right = std::llround((field.X + field.W) * grid.DotsPerMMX);
    for (const DotRect& bar : dots.Bars) {
      EXPECT_GE(bar.X, left);
      EXPECT_LE(bar.X + bar.W, right);
    }
  }
}

struct RuleCase {
  TBarType type;
  std::string value;
  double fieldMM;
  double dpi;
  int dotsPerModule;
};

TEST_F(BarcodeDotsTest, EveryModuleTakesTheLargestWholeNumberOfDotsThatFits) {
  // EAN-13 is 113 modules with its quiet zones: 37.29 mm at 100 %.
  const RuleCase cases[] = {
      {btEAN13, "590123412345", 29.83, 150, 1},  // 80 %: 1.56 pixels per module
      {btEAN13, "590123412345", 29.83, 203, 2}, {btEAN13, "590123412345", 37.29, 300, 3},
      {btEAN8, "9638507", 45, 203, 4},          {btUPCA, "03600029145", 37.29, 600, 7},
      {btCode128, "Kolvex 2024", 40, 150, 1},   {btCode128, "Kolvex 2024", 40, 406, 3},
      {btCode39, "CODE39", 60, 203, 3},  // wide elements of 2.5 modules: 8 dots
      {btCode39, "CODE39", 60, 150, 2},         {btITF, "12345678", 40, 203, 3},
      {btITFwCheck, "1234567", 33, 150, 2},     {btPostnet, "12345", 40, 203, 3},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.value + " at " + std::to_string(c.dpi) + " dpi in " + std::to_string(c.fieldMM) +
                 " mm");
    const PageRect field{12.3, 40.7, c.fieldMM, 15};
    const BarsItem& bars = Lay(c.type, c.value, field);
    const BarcodeSymbol symbol = EncodeBarcode(c.type, c.value);
    const DotGrid grid = DotGrid::AtDpi(c.dpi);
    const BarsInDots dots = PlaceBarsOnDots(bars, grid);
    EXPECT_EQ(dots.DotsPerModule, c.dotsPerModule);
    ASSERT_EQ(dots.Bars.size(), symbol.Bars.size());

    // Bars and spaces exactly as wide as their modules say, from the field's left edge.
    const int64_t fieldLeft = std::llround(field.X * grid.DotsPerMMX);
    int64_t x = fieldLeft + Expected(symbol.QuietLeft, c.dotsPerModule);
    for (std::size_t i = 0; i < dots.Bars.size(); ++i) {
      EXPECT_EQ(dots.Bars[i].X, x) << "bar " << i;
      EXPECT_EQ(dots.Bars[i].W, Expected(symbol.Widths[2 * i], c.dotsPerModule)) << "bar " << i;
      x += dots.Bars[i].W;
      if (2 * i + 1 < symbol.Widths.size())
        x += Expected(symbol.Widths[2 * i + 1], c.dotsPerModule);
    }
    // The largest that fits: one dot more per module would not.
    const int64_t room = std::llround((field.X + field.W) * grid.DotsPerMMX) - fieldLeft;
    const int64_t used = x + Expected(symbol.QuietRight, c.dotsPerModule) - fieldLeft;
    EXPECT_LE(used, room);
    int64_t wider = 0;
    for (int w : {symbol.QuietLeft, symbol.QuietRight}) wider += Expected(w, c.dotsPerModule + 1);
    for (uint8_t w : symbol.Widths) wider += Expected(w, c.dotsPerModule + 1);
    EXPECT_GT(wider, room);
  }
}

TEST_F(BarcodeDotsTest, TextsStayUnderTheirBarsAndAnOffsetMovesEverythingByWholeDots) {
  const BarsItem& bars = Lay(btEAN13, "590123412345", {10, 20, 29.83, 20});
  ASSERT_EQ(bars.Texts.size(), 13u);
  const BarsInDots at150 = PlaceBarsOnDots(bars, DotGrid::AtDpi(150));
  const double dotMM = kMMPerInch / 150;
  // The second digit sits under the first symbol character of the left half:
  // bars 2 and 3 (after the two of the start guard).
  const double centre = bars.Texts[1].Centre + at150.TextShifts[1];
  const double left = at150.Bars[2].X * dotMM, right = (at150.Bars[3].X + at150.Bars[3].W) * dotMM;
  EXPECT_GT(centre, left - 2 * dotMM);
  EXPECT_LT(centre, right + 2 * dotMM);
  // The whole symbol shrank to 1 dot per module: the last digit moved left with it.
  EXPECT_LT(at150.TextShifts.back(), -5);

  DotGrid scrolled = DotGrid::AtDpi(150);
  scrolled.OffsetX = -37;
  scrolled.OffsetY = 12;
  const BarsInDots moved = PlaceBarsOnDots(bars, scrolled);
  ASSERT_EQ(moved.Bars.size(), at150.Bars.size());
  for (std::size_t i = 0; i < moved.Bars.size(); ++i) {
    EXPECT_EQ(moved.Bars[i].X, at150.Bars[i].X - 37);
    EXPECT_EQ(moved.Bars[i].Y, at150.Bars[i].Y + 12);
    EXPECT_EQ(moved.Bars[i].W, at150.Bars[i].W);
    EXPECT_EQ(moved.Bars[i].H, at150.Bars[i].H);
  }
  EXPECT_EQ(moved.TextShifts, at150.TextShifts);
}

TEST_F(BarcodeDotsTest, QrModulesAreSquaresOfWholeDotsCentredInTheField) {
  const PageRect field{20, 30, 40, 25};
  const BarsItem& bars = Lay(btQRM, "https://kolvex.example/f?id=0137", field);
  ASSERT_GT(bars.Grid.Rows, 0);
  const int modules = bars.Grid.Columns;  // quiet zone included
  for (double dpi : {150.0, 203.0, 300.0}) {
    SCOPED_TRACE(dpi);
    const DotGrid grid = DotGrid::AtDpi(dpi);
    const BarsInDots dots = PlaceBarsOnDots(bars, grid);
    const int64_t side = std::llround((field.Y + field.H) * grid.DotsPerMMY) -
                         std::llround(field.Y * grid.DotsPerMMY);
    EXPECT_EQ(dots.DotsPerModule, side / modules);
    std::set<int64_t> xs, ys;
    for (const DotRect& bar : dots.Bars) {
      EXPECT_EQ(bar.H, dots.DotsPerModule);
      EXPECT_EQ(bar.W % dots.DotsPerModule, 0);
      xs.insert(bar.X);
      ys.insert(bar.Y);
    }
    // Centred: the symbol's middle within a dot of the field's.
    const int64_t symbolLeft = *xs.begin() - 4 * dots.DotsPerModule;
    const double middle = (field.X + field.W / 2) * grid.DotsPerMMX;
    EXPECT_NEAR(symbolLeft + modules * dots.DotsPerModule / 2.0, middle, 1.5);
    for (int64_t y : ys) EXPECT_EQ((y - *ys.begin()) % dots.DotsPerModule, 0);
  }
}

// A PDF for a printer of known resolution: the bars are put on its dots in
// millimetres, so the printer's rasteriser reproduces them exactly.
TEST_F(BarcodeDotsTest, APageForAKnownPrinterHasItsBarsOnThePrintersDots) {
  Page page;
  page.Items.push_back(Lay(btEAN13, "590123412345", {10.1, 20, 29.83, 20}));
  page.Items.push_back(Lay(btQRM, "kolvex", {50.2, 20, 20, 20}));
  const DotGrid grid = DotGrid::AtDpi(203);
  std::vector<BarsInDots> expected;
  for (const PageItem& item : page.Items)
    expected.push_back(PlaceBarsOnDots(std::get<BarsItem>(item), grid));
  const double ean13Centre = std::get<BarsItem>(page.Items[0]).Texts[5].Centre;
  const double ean13X = std::get<BarsItem>(page.Items[0]).Texts[5].Line.X;

  PutBarsOnDots(page, grid);
  for (std::size_t i = 0; i < page.Items.size(); ++i) {
    const BarsItem& bars = std::get<BarsItem>(page.Items[i]);
    EXPECT_EQ(bars.Grid.Unit, 0) << "placed once, for good";
    ASSERT_EQ(bars.Bars.size(), expected[i].Bars.size());
    for (std::size_t b = 0; b < bars.Bars.size(); ++b) {
      const PageRect& r = bars.Bars[b];
      const DotRect& d = expected[i].Bars[b];
      EXPECT_NEAR(r.X * grid.DotsPerMMX, static_cast<double>(d.X), 1e-6);
      EXPECT_NEAR((r.X + r.W) * grid.DotsPerMMX, static_cast<double>(d.X + d.W), 1e-6);
      EXPECT_NEAR(r.Y * grid.DotsPerMMY, static_cast<double>(d.Y), 1e-6);
    }
  }
  EXPECT_DOUBLE_EQ(std::get<BarsItem>(page.Items[0]).Texts[5].Line.X,
                   ean13X + expected[0].TextShifts[5]);
  EXPECT_DOUBLE_EQ(std::get<BarsItem>(page.Items[0]).Texts[5].Centre, ean13Centre);
}

TEST_F(BarcodeDotsTest, BarsWithoutAGridKeepTheirPlaceRoundedToDots) {
  BarsItem bars;  // as a saved report of the first version holds them
  bars.Bars = {{10.02, 5, 0.3, 10}, {10.6, 5, 0.01, 10}};
  const BarsInDots dots = PlaceBarsOnDots(bars, DotGrid::AtDpi(254));
  ASSERT_EQ(dots.Bars.size(), 2u);
  EXPECT_EQ(dots.Bars[0].X, 100);
  EXPECT_EQ(dots.Bars[0].W, 3);
  EXPECT_EQ(dots.Bars[1].W, 1);  // nothing thinner than a dot vanishes
  EXPECT_EQ(dots.DotsPerModule, 0);
}

}  // namespace
}  // namespace kolvex::testing
