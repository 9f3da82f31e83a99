// Our symbols against zint's, element by element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeTestTools.h"
#include "engine/BarcodeEncoder.h"

namespace kolvex {
namespace {

using testing::NarrowWide;
using testing::RunLengths;
using testing::ZintRows;

// zint's numbers for the symbologies.
constexpr int kZintCode39 = 8;
constexpr int kZintEan = 13;
// Only the EAN-8 row that brings its eighth digit uses this number. The EAN-13 rows with all
// thirteen digits go through kZintEan like the shorter ones.
constexpr int kZintEanWithCheck = 14;
constexpr int kZintCode128 = 20;
constexpr int kZintInterleaved2of5 = 3;
constexpr int kZintPostnet = 40;
constexpr int kZintUpcA = 34;

// Brings the encoder's half-module widths to whole modules, the unit of zint's run lengths. An odd
// width is reported here and then rounded down by the division, so 5 becomes 2 and the comparison
// in the caller still runs on a full list.
std::vector<int> ModuleWidths(const BarcodeSymbol& symbol) {
  std::vector<int> modules;
  for (uint8_t w : symbol.Widths) {
    EXPECT_EQ(w % kHalfModulesPerModule, 0) << "a symbology of whole modules";
    modules.push_back(w / kHalfModulesPerModule);
  }
  return modules;
}

class BarcodeOracleTest : public ::testing::Test {
 protected:
  // Skipping here, and not in a helper called from a test, keeps the test body from running at
  // all, so no test below has to look for the tool itself.
  void SetUp() override {
    if (!testing::ToolInstalled("zint")) GTEST_SKIP() << "zint is not installed";
  }

  // Gives the bars and spaces of a symbol that zint draws in a single row. Any other result is
  // reported with ADD_FAILURE, since a function that returns a value cannot use ASSERT, and the
  // empty list returned then also fails the comparisons in the callers, because a valid symbol has
  // at least one bar. Postnet has two rows and therefore calls ZintRows directly.
  static std::vector<int> ZintWidths(int zintType, const std::string& data,
                                     const std::string& options = "") {
    auto rows = ZintRows(zintType, data, options);
    if (!rows || rows->size() != 1) {
      ADD_FAILURE() << "zint did not encode " << data;
      return {};
    }
    return RunLengths(rows->front());
  }
};

struct ExactCase {
  TBarType type;
  std::string value;
  int zintType;
  std::string zintValue;  // what zint is given for the same symbol
};

// Equality of the whole lists is possible because these symbologies use whole modules only. For
// Code 128 it also demands the same choice of code sets and shifts as zint's, so a value with
// several equally short encodings belongs in the next test, which compares lengths.
TEST_F(BarcodeOracleTest, EanUpcAndCode128MatchModuleForModule) {
  const ExactCase cases[] = {
      {btEAN13, "590123412345", kZintEan, "590123412345"},
      {btEAN13, "5901234123457", kZintEan, "5901234123457"},
      {btEAN13, "0000000000000", kZintEan, "0000000000000"},
      {btEAN13, "978020137962", kZintEan, "978020137962"},
      {btEAN13, "400638133393", kZintEan, "400638133393"},
      {btEAN13, "123456789012", kZintEan, "123456789012"},
      {btEAN13, "876543210987", kZintEan, "876543210987"},
      {btEAN8, "9638507", kZintEan, "9638507"},
      {btEAN8, "96385074", kZintEanWithCheck, "96385074"},
      {btEAN8, "1234567", kZintEan, "1234567"},
      {btUPCA, "03600029145", kZintUpcA, "03600029145"},
      {btUPCA, "036000291452", kZintUpcA, "036000291452"},
      {btUPCA, "98765432109", kZintUpcA, "98765432109"},
      // Set C over every pair value from 00 to 99.
      {btCode128, "00010203040506070809101112131415161718192021222324", kZintCode128,
       "00010203040506070809101112131415161718192021222324"},
      {btCode128, "25262728293031323334353637383940414243444546474849", kZintCode128,
       "25262728293031323334353637383940414243444546474849"},
      {btCode128, "50515253545556575859606162636465666768697071727374", kZintCode128,
       "50515253545556575859606162636465666768697071727374"},
      {btCode128, "75767778798081828384858687888990919293949596979899", kZintCode128,
       "75767778798081828384858687888990919293949596979899"},
      // Set B over the printable characters.
      {btCode128, " !\"#$%&'()*+,-./:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ", kZintCode128,
       " !\"#$%&'()*+,-./:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {btCode128, "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", kZintCode128,
       "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"},
      {btCode128, "ABC123456", kZintCode128, "ABC123456"},
      {btCode128, "12345", kZintCode128, "12345"},
      {btCode128, "A", kZintCode128, "A"},
      {btCode128, "\x01\x02\x03\x1f", kZintCode128, "\x01\x02\x03\x1f"},
      {btCode128,
       "AB\x01"
       "CD\x02",
       kZintCode128,
       "AB\x01"
       "CD\x02"},
      {btCode128,
       "\x01"
       "a\x02",
       kZintCode128,
       "\x01"
       "a\x02"},
      {btCode128,
       "a\x01"
       "b",
       kZintCode128,
       "a\x01"
       "b"},
      {btCode128, "A\xd1O", kZintCode128, "A\xd1O"},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.value);
    BarcodeSymbol symbol = EncodeBarcode(c.type, c.value);
    ASSERT_TRUE(symbol.Valid);
    EXPECT_EQ(ModuleWidths(symbol), ZintWidths(c.zintType, c.zintValue));
  }
}

// Where two encodations are equally short zint may pick the other one; ours must
// never be longer.
TEST_F(BarcodeOracleTest, Code128IsNoLongerThanZints) {
  const std::string values[] = {
      "Factura 0001-00012345",
      "78-\x02",
      "2A556\x02"
      "20720",
      "a\x02"
      "309\x02"
      "72",
      "AB12cd34EF5678",
      "1234567a",
      "x123456789012y",
      "\x01\x02"
      "abc\x03",
      "\xc1"
      "rbol \xd1"
      "and\xfa",
      "Precio: 12,50",
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    BarcodeSymbol symbol = EncodeBarcode(btCode128, value);
    ASSERT_TRUE(symbol.Valid);
    std::vector<int> zint = ZintWidths(kZintCode128, value);
    // The sum of all bars and spaces is the symbol's length in modules, which the comparison
    // doubles into half-modules. A Code 128 character takes 11 modules and the stop 13, so "1234"
    // (start, 12, 34, check, stop) is 4 * 11 + 13 = 57 modules or 114 half-modules, and one
    // needless character would add 22.
    int zintModules = 0;
    for (int w : zint) zintModules += w;
    EXPECT_LE(symbol.BarsWidth(), zintModules * kHalfModulesPerModule);
  }
}

struct TwoWidthCase {
  TBarType type;
  std::string value;
  int zintType;
  std::string zintValue;
  // The kinds with a check character need "--vers=1" so that zint adds one too. For "1234" the
  // check digit is 8 (3 * (4 + 2) + 3 + 1 = 22, and 8 more make 30), and the five digits are then
  // padded to 012348. "123" with its check digit is already even and needs no zero, while plain
  // btITF pads it to the 0123 that zint is given.
  std::string zintOptions;
};

TEST_F(BarcodeOracleTest, Code39AndInterleaved2of5MatchZintsNarrowAndWideElements) {
  const TwoWidthCase cases[] = {
      {btCode39, "0123456789", kZintCode39, "0123456789", ""},
      {btCode39, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", kZintCode39, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", ""},
      {btCode39, "-. $/+%", kZintCode39, "-. $/+%", ""},
      {btCode39, "code 39", kZintCode39, "CODE 39", ""},
      {btCode39wCheck, "ABC", kZintCode39, "ABC", "--vers=1"},
      {btCode39wCheck, "CODE39", kZintCode39, "CODE39", "--vers=1"},
      {btCode39wCheck, "WIKIPEDIA", kZintCode39, "WIKIPEDIA", "--vers=1"},
      {btCode39wCheck, "%%%", kZintCode39, "%%%", "--vers=1"},
      {btITF, "1234567890", kZintInterleaved2of5, "1234567890", ""},
      {btITF, "123", kZintInterleaved2of5, "0123", ""},
      {btITF, "1204", kZintInterleaved2of5, "1204", ""},
      {btITFwCheck, "123", kZintInterleaved2of5, "123", "--vers=1"},
      {btITFwCheck, "1234", kZintInterleaved2of5, "1234", "--vers=1"},
      {btITFwCheck, "1540014128876", kZintInterleaved2of5, "1540014128876", "--vers=1"},
  };
  for (const TwoWidthCase& c : cases) {
    SCOPED_TRACE(c.value);
    BarcodeSymbol symbol = EncodeBarcode(c.type, c.value);
    ASSERT_TRUE(symbol.Valid);
    for (uint8_t w : symbol.Widths) EXPECT_TRUE(w == 2 || w == 5) << "narrow 1, wide 2.5 modules";
    // zint's rows consist of whole modules and cannot hold a wide element of 2.5, so the widths
    // themselves are not comparable. Both sides are reduced to narrow or wide first, and only that
    // pattern has to agree.
    EXPECT_EQ(NarrowWide(symbol.Widths),
              NarrowWide(ZintWidths(c.zintType, c.zintValue, c.zintOptions)));
  }
}

TEST_F(BarcodeOracleTest, PostnetMatchesZintsTallAndShortBars) {
  // The list holds character pointers, so each one is turned into a string of its own here. The
  // lengths 5, 9 and 11 are the ones Postnet allows without the check digit.
  for (const std::string value : {"12345", "555551237", "12345678901", "00000"}) {
    SCOPED_TRACE(value);
    BarcodeSymbol symbol = EncodeBarcode(btPostnet, value);
    ASSERT_TRUE(symbol.Valid);
    std::string ours;
    // Every kind except kShort counts as tall.
    for (BarKind kind : symbol.Bars) ours += kind == BarKind::kShort ? 's' : 'T';

    // zint draws the tall bars' upper part in its first row and every bar in its second.
    auto rows = ZintRows(kZintPostnet, value);
    // Both rows are indexed below, so anything but two rows has to end the test here.
    ASSERT_TRUE(rows && rows->size() == 2);
    std::string zint;
    // The second row tells where a bar stands and the first whether it is tall; columns that are
    // light in the second row are spaces and add nothing. Rows "100" and "101" give "Ts". This
    // needs bars one module wide, as each dark column adds a letter, and a first row at least as
    // long as the second.
    for (size_t i = 0; i < (*rows)[1].size(); ++i) {
      if ((*rows)[1][i] == '1') zint += (*rows)[0][i] == '1' ? 'T' : 's';
    }
    EXPECT_EQ(ours, zint);
  }
}

}  // namespace
}  // namespace kolvex
