/*
 * Lays bar codes into one fixed field and checks the bars and the readable text, partly against
 * what EncodeBarcode says of the same value. The tests set the shared bar code, lay it into the
 * shared item list and look the bars up there. A pointer from Bars() points into that list, so the
 * next Lay leaves it dangling.
 */
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "LayoutFixture.h"
#include "engine/BarcodeEncoder.h"
#include "engine/LayoutBarcode.h"
#include "engine/Units.h"

namespace kolvex::testing {
namespace {

constexpr PageRect kField{10, 20, 60, 20};

class BarcodeLayoutTest : public ::testing::Test {
 protected:
  PageRect Lay(TBarType type, const std::string& text) {
    barcode.BarType = type;
    barcode.Text = text;
    items.clear();
    return LayBarcode(barcode, kField, metrics, items);
  }
  const BarsItem* Bars() const {
    for (const PageItem& item : items)
      if (auto* bars = std::get_if<BarsItem>(&item)) return bars;
    return nullptr;
  }

  TQRep report;
  // Created by the report, which must stay declared above it: members are initialised in the order
  // of their declaration.
  TBarCode& barcode = report.Create<TBarCode>();
  FixedPitchMetrics metrics;
  std::vector<PageItem> items;
};

TEST_F(BarcodeLayoutTest, SymbolWithItsQuietZonesFillsTheField) {
  Lay(btCode39, "AB12");
  const BarcodeSymbol symbol = EncodeBarcode(btCode39, "AB12");
  const double unit = kField.W / symbol.TotalWidth();
  const BarsItem* bars = Bars();
  ASSERT_NE(bars, nullptr);
  // Widths alternate bar and space, with a bar at both ends: nine widths give five bars, and bar i
  // has Widths[2 * i].
  ASSERT_EQ(bars->Bars.size(), (symbol.Widths.size() + 1) / 2);
  EXPECT_DOUBLE_EQ(bars->Bars.front().X, kField.X + symbol.QuietLeft * unit);
  const PageRect& last = bars->Bars.back();
  EXPECT_NEAR(last.X + last.W, kField.X + kField.W - symbol.QuietRight * unit, 1e-9);
  for (std::size_t i = 0; i < bars->Bars.size(); ++i)
    EXPECT_NEAR(bars->Bars[i].W, symbol.Widths[2 * i] * unit, 1e-9) << i;
}

TEST_F(BarcodeLayoutTest, ReadableCharactersInArial8BelowTheBars) {
  Lay(btCode39, "AB12");
  ASSERT_NE(Bars(), nullptr);
  ASSERT_EQ(Bars()->Texts.size(), 1u);
  const TextItem* text = &Bars()->Texts.front().Line;
  EXPECT_EQ(text->Text, "AB12");
  EXPECT_EQ(text->Font, kBarcodeTextFont);
  const PageRect& bar = Bars()->Bars.front();
  EXPECT_DOUBLE_EQ(bar.Y, kField.Y);
  // The text line takes the lowest 5 mm: the bars run from 20 to 35 and the baseline lies between
  // 35 and 40.
  EXPECT_DOUBLE_EQ(bar.Y + bar.H, kField.Y + kField.H - FixedPitchMetrics::kLineHeight);
  EXPECT_GT(text->Baseline, bar.Y + bar.H);
  EXPECT_LE(text->Baseline, kField.Y + kField.H);
  // Centred under the symbol, which is centred in the field.
  EXPECT_NEAR(text->X + 4 * FixedPitchMetrics::kCharWidth / 2, kField.X + kField.W / 2, 1e-9);
}

TEST_F(BarcodeLayoutTest, EanGuardBarsReachBesideTheDigits) {
  Lay(btEAN13, "590123412345");
  const BarsItem* bars = Bars();
  ASSERT_NE(bars, nullptr);
  const double guard = bars->Bars.front().H;
  // EAN-13 has 30 bars, with 14 and 15 as the centre guard, so index 17 is a digit's bar.
  const double middle = bars->Bars[bars->Bars.size() / 2 + 2].H;
  EXPECT_DOUBLE_EQ(guard, kField.H);
  EXPECT_LT(middle, guard);
}

TEST_F(BarcodeLayoutTest, LowFieldKeepsTheBarsAndDropsTheText) {
  barcode.BarType = btCode39;
  barcode.Text = "A";
  items.clear();
  // A 5 mm text line would leave the bars 3 mm of this field; they take all 8 instead.
  LayBarcode(barcode, PageRect{0, 0, 30, 8}, metrics, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_DOUBLE_EQ(std::get<BarsItem>(items[0]).Bars[0].H, 8);
}

TEST_F(BarcodeLayoutTest, AutoWidthGivesCharWidthPixelsPerPosition) {
  barcode.AutoWidth = true;
  barcode.CharWidth = 3;
  const PageRect laid = Lay(btCode39, "AB12");
  EXPECT_DOUBLE_EQ(laid.W, 3 * CharacterPositions(btCode39, "AB12") * kMMPerPixel);
  EXPECT_DOUBLE_EQ(laid.X, kField.X);
  const PageRect& last = Bars()->Bars.back();
  // The laid width includes the right quiet zone, so the last bar ends short of it.
  EXPECT_LT(last.X + last.W, kField.X + laid.W);
}

TEST_F(BarcodeLayoutTest, ValueTheSymbologyCannotEncodeDrawsNothing) {
  for (auto [type, text] :
       {std::pair{btEAN13, "12AB"}, std::pair{btCode39, "a~b"}, std::pair{btCode128, ""}}) {
    Lay(type, text);
    EXPECT_TRUE(items.empty()) << text;
  }
}

}  // namespace
}  // namespace kolvex::testing
