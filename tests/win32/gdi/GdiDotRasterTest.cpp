// A receipt printer's dots as the Windows build makes them: the page drawn
// by GDI at the head's resolution, each pixel a dot or not by its luminance.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GdiTestTools.h"
#include "platform/win32/GdiDotRaster.h"
#include "platform/win32/GdiRaster.h"

namespace kolvex {
namespace {

using testing::MakeText;
using testing::Pen;
using testing::Sans;

constexpr int kDpi = 203;
constexpr double kDotsPerMM = kDpi / kMMPerInch;

// An 80 mm roll; its 576 dots begin 4 mm in.
constexpr ThermalHead kHead{kDpi, 576, 32};
constexpr int kRowBytes = (576 + 7) / 8;

TColor Rgb(int r, int g, int b) { return static_cast<TColor>(r | g << 8 | b << 16); }

struct Dots {
  std::vector<uint8_t> Rows;
  bool Cut = false;
  bool At(int dot, int row) const {
    return Rows[static_cast<std::size_t>(row) * kRowBytes + dot / 8] & (0x80 >> (dot % 8));
  }
};

Dots DrawDots(const Page& page, GdiTextMetrics& metrics, int top, int count) {
  GdiDotRaster raster(metrics, {}, kDpi);
  Dots dots;
  dots.Rows.resize(static_cast<std::size_t>(count) * kRowBytes);
  dots.Cut = raster.DrawRows(page, kHead, top, count, dots.Rows.data(), kRowBytes);
  return dots;
}

Page Roll(double lengthMM) {
  Page page;
  page.WidthMM = 80;
  page.LengthMM = lengthMM;
  return page;
}

// Luminance below half is a dot, by the weights of ITU-R BT.601: the
// channels must reach it in their own order (red and blue weigh apart).
TEST(GdiDotRasterTest, EachColourIsADotOrNotByItsLuminance) {
  struct Shade {
    const char* What;
    TColor Fill;
    bool Dot;
  };
  const Shade shades[] = {
      {"black", clBlack, true},
      {"white", clWhite, false},
      {"grey just below half", Rgb(127, 127, 127), true},
      {"grey at half", Rgb(128, 128, 128), false},
      {"pure red", Rgb(255, 0, 0), true},
      {"pure green", Rgb(0, 255, 0), false},
      {"pure blue", Rgb(0, 0, 255), true},
      {"orange: red heavy, light", Rgb(255, 100, 0), false},
      {"azure: blue heavy, dark", Rgb(0, 100, 255), true},
      {"yellow", Rgb(255, 255, 0), false},
      {"dark green", Rgb(0, 120, 0), true},
  };
  GdiTextMetrics metrics;
  Page page = Roll(3 * std::size(shades) + 2);
  for (std::size_t i = 0; i < std::size(shades); ++i)
    page.Items.push_back(RectItem{{10, 3.0 * i, 60, 2}, Pen(psClear), true, shades[i].Fill});
  const int rows = static_cast<int>(std::ceil(page.LengthMM * kDotsPerMM));
  const Dots dots = DrawDots(page, metrics, 0, rows);
  EXPECT_FALSE(dots.Cut);
  for (std::size_t i = 0; i < std::size(shades); ++i) {
    SCOPED_TRACE(shades[i].What);
    const int row = static_cast<int>((3.0 * i + 1) * kDotsPerMM);
    int set = 0;
    // 10 to 70 mm of paper: dots 48 to 527 of the head.
    for (int dot = 50; dot < 525; ++dot) set += dots.At(dot, row);
    EXPECT_EQ(set, shades[i].Dot ? 475 : 0);
    EXPECT_FALSE(dots.At(45, row)) << "left of the fill";
    EXPECT_FALSE(dots.At(530, row)) << "right of the fill";
  }
}

// The head prints its own dots only: ink on the paper beyond them is left
// out and reported, ink within them is not.
TEST(GdiDotRasterTest, InkBeyondTheHeadIsCutAndReported) {
  struct Place {
    const char* What;
    PageRect Rect;
    bool Cut;
    int FirstDot, LastDot;  // dots set on the middle row; -1: none
  };
  const Place places[] = {
      {"inside the head", {10, 1, 5, 2}, false, 48, 87},
      {"left of the head's first dot", {1, 1, 2, 2}, true, -1, -1},
      {"across the left edge", {2, 1, 4, 2}, true, 0, 15},
      {"past the head's last dot", {77, 1, 2, 2}, true, -1, -1},
      {"across the right edge", {70, 1, 8, 2}, true, 527, 575},
  };
  GdiTextMetrics metrics;
  for (const Place& place : places) {
    SCOPED_TRACE(place.What);
    Page page = Roll(4);
    page.Items.push_back(RectItem{place.Rect, Pen(psClear), true, clBlack});
    const Dots dots = DrawDots(page, metrics, 0, 32);
    EXPECT_EQ(dots.Cut, place.Cut);
    int first = -1, last = -1;
    for (int dot = 0; dot < kHead.Dots; ++dot)
      if (dots.At(dot, 16)) {
        if (first < 0) first = dot;
        last = dot;
      }
    EXPECT_NEAR(first, place.FirstDot, place.FirstDot < 0 ? 0 : 1);
    EXPECT_NEAR(last, place.LastDot, place.LastDot < 0 ? 0 : 1);
  }
}

// A roll is drawn a strip at a time from the top: the strips join into the
// rows drawn in one go, whatever the strip's length.
TEST(GdiDotRasterTest, StripsJoinIntoTheRowsDrawnAtOnce) {
  GdiTextMetrics metrics;
  Page page = Roll(60);
  page.Items.push_back(EllipseItem{{10, 5, 50, 40}, Pen(psSolid, 0.5), true, Rgb(90, 90, 90)});
  page.Items.push_back(LineItem{5, 2, 75, 58, Pen(psDashDot, 0.3)});
  page.Items.push_back(MakeText("TOTAL 1.234,50", 8, 30, {5, 25, 70, 7}, Sans(14, fsBold)));
  const int rows = static_cast<int>(std::ceil(page.LengthMM * kDotsPerMM));
  const Dots whole = DrawDots(page, metrics, 0, rows);
  for (int strip : {1, 7, 100, 301}) {
    SCOPED_TRACE(strip);
    GdiDotRaster raster(metrics, {}, kDpi);
    std::vector<uint8_t> joined(static_cast<std::size_t>(rows) * kRowBytes);
    bool cut = false;
    for (int top = 0; top < rows; top += strip)
      cut |= raster.DrawRows(page, kHead, top, std::min(strip, rows - top),
                             joined.data() + static_cast<std::size_t>(top) * kRowBytes, kRowBytes);
    EXPECT_EQ(cut, whole.Cut);
    EXPECT_TRUE(joined == whole.Rows);
  }
  int set = 0;
  for (uint8_t byte : whole.Rows) set += __builtin_popcount(byte);
  EXPECT_GT(set, 1000);
}

// The rows of the raster are white paper under the drawing, read back as
// red, green and blue in that order.
TEST(GdiRasterTest, RowsAreWhitePaperUnderTheDrawingInRgbOrder) {
  const GdiRaster raster(7, 3, [](HDC dc) {
    const RECT red{1, 1, 2, 2}, blue{4, 1, 6, 3};
    BrushObject redBrush(CreateSolidBrush(RGB(255, 0, 0)));
    BrushObject blueBrush(CreateSolidBrush(RGB(0, 0, 255)));
    FillRect(dc, &red, redBrush.get());
    FillRect(dc, &blue, blueBrush.get());
  });
  std::vector<uint8_t> rgb;
  raster.CopyRgb(rgb);
  ASSERT_EQ(rgb.size(), 7u * 3 * 3);
  auto pixel = [&](int x, int y) {
    const uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * 7 + x) * 3;
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  };
  EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(pixel(1, 1), 0xFF0000u);
  EXPECT_EQ(pixel(2, 1), 0xFFFFFFu);
  EXPECT_EQ(pixel(4, 1), 0x0000FFu);
  EXPECT_EQ(pixel(5, 2), 0x0000FFu);
  EXPECT_EQ(pixel(6, 2), 0xFFFFFFu);
  EXPECT_EQ(pixel(1, 0), 0xFFFFFFu) << "the top row first";
}

}  // namespace
}  // namespace kolvex
