// QR code fields: read from a definition, filled by values, laid out as bars
// and painted into files that a reader scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "BarcodeQrTestTools.h"
#include "BarcodeQrTexts.h"
#include "BarcodeTestTools.h"
#include "DefinitionFixture.h"
#include "LayoutFixture.h"
#include "PaintTestTools.h"
#include "PictureFixtures.h"
#include "engine/BarcodeQr.h"
#include "engine/BarcodeQrLayout.h"
#include "engine/LayoutBarcode.h"
#include "engine/TextEncoding.h"
#include "lib/Output.h"

namespace kolvex {
namespace {

// What the bars of a laid-out QR code show: the symbol's square (the dark
// modules of its first row and column reach all its edges) and the matrix.
struct DrawnQr {
  PageRect Square;
  double Module = 0;
  QrSymbol Symbol;  // Size and Modules rebuilt from the bars
};

// Works in two passes: the first finds the outline and the module size, and the second can then
// turn each bar's position into matrix cells. The outline is the symbol without its quiet zone,
// because only dark modules have bars.
DrawnQr ReadBars(const BarsItem& bars) {
  DrawnQr drawn;
  double right = -1e9, bottom = -1e9;
  drawn.Square = {1e9, 1e9, 0, 0};
  drawn.Module = 1e9;
  for (const PageRect& bar : bars.Bars) {
    drawn.Square.X = std::min(drawn.Square.X, bar.X);
    drawn.Square.Y = std::min(drawn.Square.Y, bar.Y);
    right = std::max(right, bar.X + bar.W);
    bottom = std::max(bottom, bar.Y + bar.H);
    // A bar may span many modules in width but is one module high, so the height gives the module
    // size.
    drawn.Module = std::min(drawn.Module, bar.H);
  }
  drawn.Square.W = right - drawn.Square.X;
  drawn.Square.H = bottom - drawn.Square.Y;
  // Rounding absorbs the error of the divisions. With 16 dots of 600 dpi a module is 0.6773 mm,
  // and a square of 14.224 mm gives 21 modules.
  const int size = static_cast<int>(std::lround(drawn.Square.W / drawn.Module));
  drawn.Symbol.Size = size;
  drawn.Symbol.Modules.assign(static_cast<std::size_t>(size) * size, 0);
  for (const PageRect& bar : bars.Bars) {
    const auto y = std::lround((bar.Y - drawn.Square.Y) / drawn.Module);
    const auto x0 = std::lround((bar.X - drawn.Square.X) / drawn.Module);
    const auto x1 = std::lround((bar.X + bar.W - drawn.Square.X) / drawn.Module);
    // The cell at x1 is the first one after the bar and stays light. The matrix is stored row by
    // row, as in the encoder's Modules, so the two can be compared directly.
    for (auto x = x0; x < x1; ++x) drawn.Symbol.Modules[y * size + x] = 1;
  }
  return drawn;
}

class QrCodeLayoutTest : public ::testing::Test {
 protected:
  // The tests with accents pass bytes of code page 1252. The page selected before is kept and put
  // back by the destructor, so that this choice does not leak into other tests.
  QrCodeLayoutTest() : codePage_(SelectCodePage(1252)) {}
  ~QrCodeLayoutTest() override { SelectCodePage(codePage_); }

  // Lays the one shared barcode again with a new type and text. Items of an earlier call are
  // dropped, so Bars() sees the last layout only, but other properties set on the barcode, such as
  // AutoWidth, stay in force.
  PageRect Lay(TBarType type, const std::string& text, PageRect field) {
    barcode.BarType = type;
    barcode.Text = text;
    items.clear();
    return LayBarcode(barcode, field, metrics, items);
  }
  // Throws because a function that returns a reference cannot use ASSERT; the exception fails the
  // test. The reference points into items and is dead after the next Lay, so a test that compares
  // two layouts must copy the bars first.
  const BarsItem& Bars() const {
    if (items.size() != 1 || !std::holds_alternative<BarsItem>(items[0]))
      throw std::runtime_error("not one bars item");
    return std::get<BarsItem>(items[0]);
  }

  TQRep report;
  // The report creates the barcode, so it has to be declared before this reference.
  TBarCode& barcode = report.Create<TBarCode>();
  testing::FixedPitchMetrics metrics;
  std::vector<PageItem> items;

 private:
  int codePage_;
};

struct PlacementCase {
  TBarType type;
  QrLevel level;
  std::string text;
  PageRect field;
  // The shorter side of the field in dots, divided by the modules with the quiet zone on both
  // sides, rounded down. For 29 modules, 725 dots give exactly 25, while 724 give 24.97 and so 24.
  int dotsPerModule;  // of 600 dpi
};

TEST_F(QrCodeLayoutTest, SquareCentredWholeDotsPerModule) {
  // "Kolvex" is version 1 at every level: 21 modules and 8 of quiet zone.
  const PlacementCase cases[] = {
      {btQRM, QrLevel::M, "Kolvex", {10, 20, 30, 20}, 16},  // 20 mm: 472 dots / 29
      {btQRL, QrLevel::L, "Kolvex", {10, 20, 20, 30}, 16},
      {btQRQ, QrLevel::Q, "Kolvex", {0, 0, 50, 50}, 40},  // 1181 dots / 29
      {btQRH, QrLevel::H, "Kolvex", {5, 5, 725 * kQrDeviceDotMM, 800 * kQrDeviceDotMM}, 25},
      {btQRH, QrLevel::H, "Kolvex", {5, 5, 724 * kQrDeviceDotMM, 800 * kQrDeviceDotMM}, 24},
      // Version 12 at M: 65 modules and 8; 25 mm: 590 dots / 73.
      {btQRM, QrLevel::M, testing::kInvoiceUrl, {0, 0, 25, 40}, 8},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20) + " in " + std::to_string(c.field.W) + " x " +
                 std::to_string(c.field.H));
    // The width returned is that of the whole field, not of the smaller square drawn in it.
    EXPECT_EQ(Lay(c.type, c.text, c.field).W, c.field.W);
    const QrSymbol expected = EncodeQr(c.text, c.level);
    const DrawnQr drawn = ReadBars(Bars());
    EXPECT_NEAR(drawn.Module, c.dotsPerModule * kQrDeviceDotMM, 1e-9);
    EXPECT_NEAR(drawn.Square.W, expected.Size * drawn.Module, 1e-9);
    EXPECT_NEAR(drawn.Square.H, drawn.Square.W, 1e-9);
    // The dots left over by the rounding are shared between both sides. In the first case the
    // field's centre is at x = 10 + 15 = 25, so the square of 14.224 mm starts at 17.888.
    EXPECT_NEAR(drawn.Square.X + drawn.Square.W / 2, c.field.X + c.field.W / 2, 1e-9);
    EXPECT_NEAR(drawn.Square.Y + drawn.Square.H / 2, c.field.Y + c.field.H / 2, 1e-9);
    EXPECT_EQ(drawn.Symbol.Modules, expected.Modules);
  }
}

TEST_F(QrCodeLayoutTest, OneBarPerRunOfDarkModules) {
  Lay(btQRM, testing::kInvoiceUrl, {0, 0, 40, 40});
  std::vector<PageRect> bars = Bars().Bars;
  const double module = ReadBars(Bars()).Module;
  // Once sorted by row and then from left to right, touching bars would be neighbours in the list,
  // and comparing each bar with the one before it is enough.
  std::sort(bars.begin(), bars.end(), [](const PageRect& a, const PageRect& b) {
    return a.Y < b.Y || (a.Y == b.Y && a.X < b.X);
  });
  for (std::size_t i = 1; i < bars.size(); ++i) {
    EXPECT_NEAR(bars[i].H, module, 1e-9);
    if (std::abs(bars[i].Y - bars[i - 1].Y) < 1e-9) {
      // Two runs in a row are at least one light module apart, while a run split in two would
      // leave no gap. Half a module lies between the two cases and leaves room for rounding.
      EXPECT_GT(bars[i].X, bars[i - 1].X + bars[i - 1].W + module / 2) << "row at " << bars[i].Y;
    }
  }
}

// The 1 mm side has 23 whole dots for 29 modules, so whole dots per module are impossible. The
// module becomes 1/29 mm instead, and the symbol with its quiet zone takes up the full width.
TEST_F(QrCodeLayoutTest, AFieldTooSmallForOneDotPerModuleIsFilled) {
  Lay(btQRM, "Kolvex", {0, 0, 1, 2});
  const DrawnQr drawn = ReadBars(Bars());
  EXPECT_NEAR(drawn.Module, 1.0 / 29, 1e-9);
  EXPECT_EQ(drawn.Symbol.Modules, EncodeQr("Kolvex", QrLevel::M).Modules);
}

TEST_F(QrCodeLayoutTest, AccentedTextIsWrittenAsUtf8AndSaysSo) {
  Lay(btQRM, testing::kAccents1252, {0, 0, 30, 30});
  const DrawnQr drawn = ReadBars(Bars());
  EXPECT_EQ(drawn.Symbol.Modules,
            EncodeQr(testing::kAccentsUtf8, QrLevel::M, {.Eci = kQrEciUtf8}).Modules);
  // The comparison of modules comes before this check, so it also runs where zbarimg is missing.
  if (!testing::ToolInstalled("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
  EXPECT_EQ(testing::ZbarReadQr(drawn.Symbol), testing::kAccentsUtf8);
}

TEST_F(QrCodeLayoutTest, AutoWidthLeavesTheSquareAsItIs) {
  Lay(btQRM, "Kolvex", {0, 0, 30, 20});
  // A copy, because the next Lay clears the items it comes from.
  const std::vector<PageRect> plain = Bars().Bars;
  barcode.AutoWidth = true;
  barcode.CharWidth = 3;
  EXPECT_EQ(Lay(btQRM, "Kolvex", {0, 0, 30, 20}).W, 30);
  ASSERT_EQ(Bars().Bars.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_DOUBLE_EQ(Bars().Bars[i].X, plain[i].X);
}

TEST_F(QrCodeLayoutTest, NothingDrawnWithoutAnEncodableValueOrRoom) {
  // Version 40 at level L holds 2953 bytes, so 2954 lowercase letters, which need byte mode, fit
  // no symbol. The items are checked directly, since Bars() would throw on the empty list that is
  // expected here.
  const std::pair<std::string, PageRect> cases[] = {
      {"", {0, 0, 30, 30}},
      {std::string(2954, 'k'), {0, 0, 100, 100}},
      {"Kolvex", {0, 0, 0, 30}},
      {"Kolvex", {0, 0, 30, -1}},
  };
  for (const auto& [text, field] : cases) {
    Lay(btQRL, text, field);
    EXPECT_TRUE(items.empty()) << text.size() << " bytes in " << field.W << " x " << field.H;
  }
}

using QrCodeDefinition = testing::Definition;

TEST_F(QrCodeDefinition, KindsSelectTheLevelAndAreNotedAsAnExtension) {
  Read(
      "BANDA T TITULO ALTO 50\n"
      "CAMPO A BARRAS TIPO QR\n"
      "CAMPO B BARRAS TIPO QRL\n"
      "CAMPO C BARRAS TIPO QRM\n"
      "CAMPO D BARRAS TIPO QRQ\n"
      "CAMPO E BARRAS TIPO QRH\n"
      "CAMPO F BARRAS TIPO QRX ALTO 3\n");
  // QR without a letter means level M. The unknown QRX falls back to Code 39, is not noted as an
  // extension, and does not stop the reading: the height after it still arrives.
  const TBarType expected[] = {btQRM, btQRL, btQRM, btQRQ, btQRH, btCode39};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Field<TBarCode>(0, i).BarType, expected[i]) << i;
  EXPECT_DOUBLE_EQ(Field<TBarCode>(0, 5).Size.Height, 3);
  EXPECT_EQ(
      Noted(ReadNote::Extension),
      (std::vector<std::string>{"TIPO QR: codigo QR", "TIPO QRL: codigo QR", "TIPO QRM: codigo QR",
                                "TIPO QRQ: codigo QR", "TIPO QRH: codigo QR"}));
}

TEST_F(QrCodeDefinition, ValuesOfEanLengthsKeepTheQrKind) {
  Read("BANDA T TITULO CAMPO Q BARRAS TIPO QRH");
  TBarCode& qr = Field<TBarCode>(0, 0);
  // With or without their check digit, these are the lengths of EAN-8, UPC-A and EAN-13 numbers.
  // Setting such a value must change neither the kind nor the digits.
  for (const char* value :
       {"1234567", "12345678", "12345678901", "123456789012", "1234567890123"}) {
    report.FijarValor(qr, value);
    EXPECT_EQ(qr.BarType, btQRH) << value;
    EXPECT_EQ(qr.Text, value);
  }
}

// The whole way: definition, value, layout, painter, file, reader.
TEST_F(QrCodeDefinition, ExportedPagesScan) {
  if (!testing::ToolInstalled("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
  Read(
      "MEDIDA MILIMETROS PAPEL 80 60 MARGEN 0 0 0 0\n"
      "BANDA T TITULO ALTO 50\n"
      "CAMPO Q BARRAS TIPO QRQ MARGEN 20 5 ANCHO 40 ALTO 40");
  report.AlmaceneItem(0, 0, testing::kInvoiceUrl.c_str());
  report.InstaleEventos();
  report.NuevoRegistro();
  report.DetalleActual = report.SigBandaDetalle(-1);
  testing::TempDir dir;
  ASSERT_EQ(ExportReport(report, dir / "qr.png", "png"), 1);
  ASSERT_EQ(ExportReport(report, dir / "qr.pdf", "pdf"), 1);
  // The last argument is only a prefix: pdftoppm appends the page number, which gives pdf-1.png
  // for the single page.
  testing::RunCommand("pdftoppm -r 200 -png " + dir / "qr.pdf" + " " + dir / "pdf");
  for (const std::string& image : {dir / "qr.png", dir / "pdf-1.png"}) {
    std::string read = testing::RunCommand("zbarimg --raw -q " + image + " 2>/dev/null");
    // zbarimg ends its output with a line break that is not part of the code's text.
    if (!read.empty() && read.back() == '\n') read.pop_back();
    EXPECT_EQ(read, testing::kInvoiceUrl) << image;
  }
}

}  // namespace
}  // namespace kolvex
