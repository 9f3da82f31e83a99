#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BarcodeEncoder.h"

namespace kolvex {
namespace {

constexpr TBarType kAllTypes[] = {btCode39, btCode39wCheck, btEAN13,   btEAN8, btCode128,
                                  btITF,    btITFwCheck,    btPostnet, btUPCA};

struct InvalidCase {
  TBarType type;
  std::string value;
};

TEST(BarcodeEncoderTest, ValuesOutsideTheSymbologyDrawNothing) {
  const InvalidCase cases[] = {
      {btCode39, "A~B"},          {btCode39, "A*B"},  // the start/stop character is no data
      {btCode39, "A\xd1"},        {btCode39wCheck, "a_b"},     {btEAN13, "59012341234A"},
      {btEAN13, "5901234123450"},  // check digit should be 7
      {btEAN13, "1234567890"},    {btEAN13, "12345678901234"}, {btEAN13, " 590123412345"},
      {btEAN8, "123456"},         {btEAN8, "96385070"},      // check digit should be 4
      {btEAN8, "963850-"},        {btUPCA, "036000291450"},  // check digit should be 2
      {btUPCA, "0360002914"},     {btPostnet, "1234"},         {btPostnet, "123456"},
      {btPostnet, "12345-6789"},  {btPostnet, "ABCDE"},
  };
  for (const InvalidCase& c : cases) {
    SCOPED_TRACE(c.value);
    BarcodeSymbol symbol = EncodeBarcode(c.type, c.value);
    EXPECT_FALSE(symbol.Valid);
    EXPECT_TRUE(symbol.Widths.empty());
    EXPECT_EQ(CharacterPositions(c.type, c.value), 0);
  }
  for (TBarType type : kAllTypes) {
    EXPECT_FALSE(EncodeBarcode(type, "").Valid) << "type " << int(type);
  }
}

// Whatever the bytes, a symbol is either invalid or well formed: bars and spaces
// alternate, start and end with a bar, and its texts lie within it.
TEST(BarcodeEncoderTest, AnyBytesGiveAWellFormedSymbolOrNone) {
  std::vector<std::string> values;
  for (int b = 1; b < 256; ++b) {
    values.push_back(std::string(1, static_cast<char>(b)));
    values.push_back(std::string("1") + static_cast<char>(b) + "23a" + static_cast<char>(b));
  }
  values.push_back(std::string(3000, '7'));
  values.push_back(std::string(3000, '\xe9'));
  std::string mixed;
  for (int i = 0; i < 2000; ++i)
    mixed += static_cast<char>(
        "a1\x01"
        "9\xffZ"[i % 6]);
  values.push_back(mixed);

  for (TBarType type : kAllTypes) {
    for (const std::string& value : values) {
      BarcodeSymbol symbol = EncodeBarcode(type, value);
      if (!symbol.Valid) continue;
      SCOPED_TRACE(::testing::Message() << "type " << int(type) << " value " << value);
      ASSERT_EQ(symbol.Widths.size() % 2, 1u);
      ASSERT_EQ(symbol.Bars.size(), (symbol.Widths.size() + 1) / 2);
      for (uint8_t w : symbol.Widths) ASSERT_GT(w, 0);
      for (const BarcodeText& text : symbol.Texts) {
        EXPECT_LE(0, text.Left);
        EXPECT_LT(text.Left, text.Right);
        EXPECT_LE(text.Right, symbol.TotalWidth());
      }
      EXPECT_GT(symbol.CharacterPositions, 0);
    }
  }
}

struct GeometryCase {
  TBarType type;
  std::string value;
  int positions;
  int quietLeft, barsWidth, quietRight;  // half-modules
};

TEST(BarcodeEncoderTest, WidthsQuietZonesAndCharacterPositions) {
  const GeometryCase cases[] = {
      // 5 characters of 3 wide (2.5) and 6 narrow elements, 4 narrow gaps.
      {btCode39, "ABC", 5, 20, 143, 20},
      {btCode39wCheck, "ABC", 6, 20, 172, 20},
      {btEAN13, "590123412345", 14, 22, 190, 14},
      {btEAN8, "9638507", 10, 14, 134, 14},
      {btUPCA, "03600029145", 14, 18, 190, 18},
      // Start, 1234 in set C, check, stop.
      {btCode128, "1234", 5, 20, 114, 20},
      // 0123: start, two pairs of 16 modules, stop of 4.5.
      {btITF, "123", 6, 20, 81, 20},
      {btITFwCheck, "123", 6, 20, 81, 20},
      {btITFwCheck, "1234", 8, 20, 113, 20},
      // 32 bars of 1 module, 31 spaces of 1.5.
      {btPostnet, "12345", 8, 13, 157, 13},
      {btPostnet, "12345678901", 14, 13, 62 * 2 + 61 * 3, 13},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.value);
    BarcodeSymbol symbol = EncodeBarcode(c.type, c.value);
    ASSERT_TRUE(symbol.Valid);
    EXPECT_EQ(symbol.CharacterPositions, c.positions);
    EXPECT_EQ(CharacterPositions(c.type, c.value), c.positions);
    EXPECT_EQ(symbol.QuietLeft, c.quietLeft);
    EXPECT_EQ(symbol.BarsWidth(), c.barsWidth);
    EXPECT_EQ(symbol.QuietRight, c.quietRight);
  }
}

struct Code128Case {
  std::string value;
  int positions;  // the fewest symbol characters, start, check and stop included
};

TEST(BarcodeEncoderTest, Code128TakesTheShortestEncodation) {
  const Code128Case cases[] = {
      {"12", 4},
      {"123", 6},
      {"1234", 5},
      {"12345", 7},       // C 12 34, code B, 5
      {"A1234567B", 11},  // B A 1, code C 23 45 67, code B B
      {"ABC", 6},
      {"abc\x01", 8},  // B abc, shift, SOH
      {"\x01\x02"
       "a\x03\x04",
       9},  // A with a shift for the one small letter
      {"\x01"
       "abc\x02\x03",
       11},          // code changes beat three shifts
      {"a\xd1", 6},  // FNC4 before the extended byte
      {"\xd1"
       "1234",
       8},  // FNC4 has no place in set C
  };
  for (const Code128Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CharacterPositions(btCode128, c.value), c.positions);
  }
}

// The check character of a value thousands of characters long: its weighted
// sum passes what an int holds (9,000 'z' in code set B sum to about 3.6e9).
TEST(BarcodeEncoderTest, Code128CheckCharacterOfAVeryLongValue) {
  // The six widths of the code set B character of that value, as a one-character symbol draws them.
  auto pattern = [](int value) {
    const BarcodeSymbol one =
        EncodeBarcode(btCode128, std::string(1, static_cast<char>(value + 32)));
    return std::vector<uint8_t>(one.Widths.begin() + 6, one.Widths.begin() + 12);
  };
  for (const std::size_t length : {9000u, 16000u, 65535u}) {
    SCOPED_TRACE(length);
    const BarcodeSymbol symbol = EncodeBarcode(btCode128, std::string(length, 'z'));
    ASSERT_TRUE(symbol.Valid);
    uint64_t sum = 104;  // start B
    for (uint64_t i = 1; i <= length; ++i) sum += 90 * i;
    // The check character's six widths come before the stop's seven.
    const std::vector<uint8_t> check(symbol.Widths.end() - 13, symbol.Widths.end() - 7);
    ASSERT_LE(sum % 103, 94u);
    EXPECT_EQ(check, pattern(static_cast<int>(sum % 103)));
  }
}

struct GuardCase {
  TBarType type;
  std::string value;
  std::vector<std::pair<int, int>> guardModules;  // module ranges from the first bar
};

TEST(BarcodeEncoderTest, EanAndUpcGuardBarsReachDown) {
  const GuardCase cases[] = {
      {btEAN13, "590123412345", {{0, 3}, {45, 50}, {92, 95}}},
      {btEAN8, "9638507", {{0, 3}, {31, 36}, {64, 67}}},
      // UPC-A also lengthens its first and last symbol characters.
      {btUPCA, "03600029145", {{0, 10}, {45, 50}, {85, 95}}},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.value);
    BarcodeSymbol symbol = EncodeBarcode(c.type, c.value);
    ASSERT_TRUE(symbol.Valid);
    EXPECT_EQ(symbol.Placement, TextPlacement::kBetweenGuards);
    int start = 0;
    for (size_t i = 0; i < symbol.Widths.size(); start += symbol.Widths[i++]) {
      if (i % 2 == 1) continue;
      int module = start / kHalfModulesPerModule;
      bool inGuard = false;
      for (auto [from, to] : c.guardModules) inGuard = inGuard || (module >= from && module < to);
      EXPECT_EQ(symbol.Bars[i / 2] == BarKind::kGuard, inGuard) << "bar at module " << module;
    }
  }
}

struct TextCase {
  TBarType type;
  std::string value;
  std::vector<std::string> texts;
  int inLeftQuietZone;   // texts wholly in the left quiet zone
  int inRightQuietZone;  // and in the right one
};

TEST(BarcodeEncoderTest, HumanReadableTextAndItsPlace) {
  const TextCase cases[] = {
      {btEAN13,
       "590123412345",
       {"5", "9", "0", "1", "2", "3", "4", "1", "2", "3", "4", "5", "7"},
       1,
       0},
      {btEAN8, "9638507", {"9", "6", "3", "8", "5", "0", "7", "4"}, 0, 0},
      {btUPCA, "03600029145", {"0", "3", "6", "0", "0", "0", "2", "9", "1", "4", "5", "2"}, 1, 1},
      // Capitals, without start, stop or check character.
      {btCode39, "abc-1", {"ABC-1"}, 0, 0},
      {btCode39wCheck, "CODE39", {"CODE39"}, 0, 0},
      {btCode128, "A\tB", {"A B"}, 0, 0},
      // The digits as encoded: the leading zero and the check digit shown.
      {btITF, "123", {"0123"}, 0, 0},
      {btITFwCheck, "1234", {"012348"}, 0, 0},
      {btPostnet, "12345", {}, 0, 0},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.value);
    BarcodeSymbol symbol = EncodeBarcode(c.type, c.value);
    ASSERT_TRUE(symbol.Valid);
    std::vector<std::string> texts;
    int inLeft = 0, inRight = 0, previousRight = 0;
    const int barsEnd = symbol.QuietLeft + symbol.BarsWidth();
    for (const BarcodeText& text : symbol.Texts) {
      texts.push_back(text.Text);
      EXPECT_LE(previousRight, text.Left) << "texts in order, apart";
      previousRight = text.Right;
      if (text.Right <= symbol.QuietLeft) ++inLeft;
      if (text.Left >= barsEnd) ++inRight;
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(inLeft, c.inLeftQuietZone);
    EXPECT_EQ(inRight, c.inRightQuietZone);
    if (c.type != btPostnet && c.type != btEAN13 && c.type != btEAN8 && c.type != btUPCA) {
      EXPECT_EQ(symbol.Placement, TextPlacement::kBelowBars);
      ASSERT_EQ(symbol.Texts.size(), 1u);
      EXPECT_EQ(symbol.Texts[0].Left, symbol.QuietLeft);
      EXPECT_EQ(symbol.Texts[0].Right, barsEnd);
    }
  }
  EXPECT_EQ(EncodeBarcode(btPostnet, "12345").Placement, TextPlacement::kNone);
}

}  // namespace
}  // namespace kolvex
