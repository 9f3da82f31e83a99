// The symbols we draw, read back by zbar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BarcodeTestTools.h"
#include "LayoutFixture.h"
#include "engine/BarcodeEncoder.h"
#include "engine/BarsOnDots.h"
#include "engine/LayoutBarcode.h"
#include "engine/TextEncoding.h"
#include "model/RepDef.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PngExport.h"

namespace kolvex {
namespace {

class BarcodeDecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ToolInstalled("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
  }
};

struct DecodeCase {
  TBarType type;
  std::string value;
  std::string read;  // what zbar reports
};

TEST_F(BarcodeDecodeTest, ZbarReadsEverySymbologyItKnows) {
  const DecodeCase cases[] = {
      {btEAN13, "590123412345", "5901234123457"},
      {btEAN13, "4006381333931", "4006381333931"},
      {btEAN8, "9638507", "96385074"},
      {btEAN8, "55123457", "55123457"},
      // zbar reports a UPC-A as the EAN-13 that it is part of.
      {btUPCA, "03600029145", "0036000291452"},
      {btUPCA, "725272730706", "0725272730706"},
      {btCode39, "CODE 39-$/+%.", "CODE 39-$/+%."},
      {btCode39, "abc123", "ABC123"},
      // zbar does not verify the check character and reports it with the data.
      {btCode39wCheck, "CODE39", "CODE39W"},
      {btCode128, "Kolvex 2024", "Kolvex 2024"},
      {btCode128, "00012345678905", "00012345678905"},
      {btCode128, "ABC123456", "ABC123456"},
      {btCode128, "78-\x02", "78-\x02"},
      {btCode128,
       "a\x02"
       "309\x02"
       "72",
       "a\x02"
       "309\x02"
       "72"},
      {btCode128, "x123456789012y", "x123456789012y"},
      {btCode128, "{|}~`", "{|}~`"},
      {btITF, "12345678", "12345678"},
      {btITF, "1234567", "01234567"},
      {btITF, "12034056", "12034056"},
      {btITFwCheck, "1540014128876", "15400141288763"},
      {btITFwCheck, "123456", "01234565"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.value);
    BarcodeSymbol symbol = EncodeBarcode(c.type, c.value);
    ASSERT_TRUE(symbol.Valid);
    EXPECT_EQ(testing::ZbarRead(symbol), c.read);
  }
}

struct PrintedCase {
  TBarType type;
  std::string value;
  std::string scanned;  // zbarimg's line
  // zbar reads no UPC-A of one dot per module, not even zint's.
  bool scansAtOneDot = true;
};

// Barcode fields laid out and drawn as the PNG export draws them, at the
// magnifications labels use (80 % of a 0.33 mm module is 1.56 pixels at
// 150 dpi) and at odd field widths, one per row of a page.
TEST_F(BarcodeDecodeTest, EverySymbologyScansFromPngsAtScreenAndThermalResolutions) {
  const PrintedCase cases[] = {
      {btEAN13, "590123412345", "EAN-13:5901234123457"},
      {btEAN13, "8412345000881", "EAN-13:8412345000881"},
      {btEAN8, "9638507", "EAN-8:96385074"},
      {btUPCA, "03600029145", "EAN-13:0036000291452", false},
      {btCode39, "CODE 39-$/+%.", "CODE-39:CODE 39-$/+%."},
      {btCode39wCheck, "KOLVEX", "CODE-39:KOLVEXE"},
      {btCode128, "Kolvex 2024", "CODE-128:Kolvex 2024"},
      {btCode128, "00012345678905", "CODE-128:00012345678905"},
      {btITF, "12345678", "I2/5:12345678"},
      {btITFwCheck, "1540014128876", "I2/5:15400141288763"},
      {btQRM, "https://kolvex.example/f?id=0137", "QR-Code:https://kolvex.example/f?id=0137"},
  };
  const double magnifications[] = {0.8, 1.0, 1.13};
  constexpr double kModuleMM = 0.33;
  constexpr double kRowMM = 24;

  TQRep report;
  TBarCode& barcode = report.Create<TBarCode>();
  PangoTextMetrics fonts;
  // A page per magnification: zbarimg reports a value once per picture.
  std::vector<Page> pages;
  std::vector<std::vector<const BarsItem*>> placed;
  for (double magnification : magnifications) {
    Page& page = pages.emplace_back();
    page.WidthMM = 120;
    double y = 4;
    for (const PrintedCase& c : cases) {
      barcode.BarType = c.type;
      barcode.Text = c.value;
      const double width = IsQrCode(c.type) ? 18 * magnification
                                            : EncodeBarcode(c.type, c.value).TotalWidth() / 2.0 *
                                                  kModuleMM * magnification;
      LayBarcode(barcode, {7.3, y, width, kRowMM - 6}, fonts, page.Items);
      y += kRowMM;
    }
    page.LengthMM = y;
  }

  // Kept to look at, with the same pages drawn as before the bars went on
  // whole dots: each bar's edges rounded on their own, a module 1 or 2 pixels.
  const std::filesystem::path dir =
      std::filesystem::path(KOLVEX_SOURCE_DIR) / "test-output" / "barcodes";
  std::filesystem::create_directories(dir);
  std::vector<Page> before = pages;
  for (Page& page : before)
    for (PageItem& item : page.Items)
      if (auto* bars = std::get_if<BarsItem>(&item)) bars->Grid = {};
  ExportPng(PageList(before), {}, fonts, (dir / "table-150-before.png").string(), 150);
  for (double dpi : {150.0, 203.0}) {
    const std::string path =
        (dir / ("table-" + std::to_string(static_cast<int>(dpi)) + ".png")).string();
    ASSERT_EQ(ExportPng(PageList(pages), {}, fonts, path, dpi), 3);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << dpi << " dpi at " << magnifications[i] * 100 << " %");
      std::vector<std::string> expected;
      std::size_t next = 0;
      for (const PageItem& item : pages[i].Items) {
        const auto* bars = std::get_if<BarsItem>(&item);
        if (!bars) continue;
        const PrintedCase& c = cases[next++];
        if (c.scansAtOneDot || PlaceBarsOnDots(*bars, DotGrid::AtDpi(dpi)).DotsPerModule > 1)
          expected.push_back(c.scanned);
      }
      ASSERT_EQ(next, std::size(cases));
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(testing::ZbarScanFile(PngPagePath(path, static_cast<int>(i) + 1)), expected);
    }
  }
}

// A character the symbology has no code for draws nothing, whatever the code
// page, and says why: the euro sign of Windows-1252 is no ISO-8859-1
// character, so Code 128 has no code for it (it was sent as FNC4 and NUL).
struct RefusedCase {
  int codePage;
  TBarType type;
  std::string value;
  BarcodeRefusal why;
};

TEST(BarcodeRefusalTest, WhatCannotBeEncodedIsRefusedWithItsReason) {
  const RefusedCase cases[] = {
      {1252, btCode128, "A\x80", BarcodeRefusal::kCharacter},
      {1252, btCode128, "Caf\xe9 \x9c", BarcodeRefusal::kCharacter},  // oe ligature
      {1252, btCode128, "x\x81", BarcodeRefusal::kCharacter},         // names nothing
      {65001, btCode128, "A\xe2\x82\xac", BarcodeRefusal::kCharacter},
      {65001, btCode128, "A\xff", BarcodeRefusal::kCharacter},
      {65001, btCode128, "A\xc3", BarcodeRefusal::kCharacter},
      {1252, btCode39, "AB\x80", BarcodeRefusal::kCharacter},
      {1252, btCode39wCheck, "A*B", BarcodeRefusal::kCharacter},
      {1252, btEAN13, "59012341234A", BarcodeRefusal::kCharacter},
      {1252, btEAN13, "5901234123450", BarcodeRefusal::kCheckDigit},
      {1252, btEAN13, "1234567890", BarcodeRefusal::kLength},
      {1252, btEAN8, "96385070", BarcodeRefusal::kCheckDigit},
      {1252, btUPCA, "0360002914\x80", BarcodeRefusal::kCharacter},
      {1252, btITF, "12-34", BarcodeRefusal::kCharacter},  // it printed 12034
      {1252, btITFwCheck, "1234 ", BarcodeRefusal::kCharacter},
      {1252, btPostnet, "1234", BarcodeRefusal::kLength},
      {1252, btPostnet, "1234a", BarcodeRefusal::kCharacter},
      {1252, btQRM, "ok\x8d", BarcodeRefusal::kCharacter},
      {65001, btQRL, "ok\xed\xa0\x80", BarcodeRefusal::kCharacter},  // a surrogate
      {65001, btQRH, std::string(1300, 'a'), BarcodeRefusal::kTooLong},
  };
  const int previous = CurrentCodePage();
  TQRep report;
  TBarCode& barcode = report.Create<TBarCode>();
  testing::FixedPitchMetrics metrics;
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.codePage << " type " << int(c.type) << " " << c.value);
    SelectCodePage(c.codePage);
    barcode.BarType = c.type;
    barcode.Text = c.value;
    std::vector<PageItem> items;
    BarcodeRefusal why = BarcodeRefusal::kNone;
    LayBarcode(barcode, {10, 10, 40, 20}, metrics, items, &why);
    EXPECT_EQ(why, c.why);
    EXPECT_TRUE(items.empty()) << "nothing drawn";
  }
  SelectCodePage(previous);
}

// What each code page's text means is what the symbol says: an e acute of
// Windows-1252, of UTF-8 and of ISO-8859-1 make one Code 128 (the oracle test
// checks that one against zint), and the C1 control that ISO-8859-1 gives at
// 0x80 is encoded as given.
TEST(BarcodeRefusalTest, Code128ExtendedCharactersFollowTheCodePage) {
  const int previous = CurrentCodePage();
  SelectCodePage(1252);
  const BarcodeSymbol windows = EncodeBarcode(btCode128, "Caf\xe9");
  SelectCodePage(65001);
  const BarcodeSymbol utf8 = EncodeBarcode(btCode128, "Caf\xc3\xa9");
  SelectCodePage(28591);
  const BarcodeSymbol latin1 = EncodeBarcode(btCode128, "Caf\xe9");
  const BarcodeSymbol control = EncodeBarcode(btCode128, "A\x80");
  SelectCodePage(previous);
  ASSERT_TRUE(windows.Valid);
  EXPECT_EQ(utf8.Widths, windows.Widths);
  EXPECT_EQ(latin1.Widths, windows.Widths);
  EXPECT_TRUE(control.Valid);
}

}  // namespace
}  // namespace kolvex
