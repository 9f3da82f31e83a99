// Lines of plain characters are measured and drawn from a glyph table per
// font; everything else through pango. Both must give what pango gives.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LineSamples.h"
#include "engine/Utf8.h"
#include "platform/posix/GlyphCache.h"
#include "platform/posix/PangoTextMetrics.h"

namespace kolvex {
namespace {

// The last entry has both line styles on, which PlainLinesMeasureAsPangoShapesThem still expects
// to need no shaping. LinesThatNeedShapingStillMeasureAndDraw picks entries 0 and 2 by index, so a
// new font belongs at the end.
const PageFont kFonts[] = {
    {"Arial", 9, 0},
    {"Arial", 14, fsBold},
    {"Times New Roman", 10.5, fsItalic},
    {"Courier New", 7, 0},
    {"Arial", 36, fsBold | fsItalic},
    {"Times New Roman", 12, fsUnderline | fsStrikeOut},
};

// Labels a failure with the font in use: {"Arial", 9, 0} reads "Arial 9.000000 style 0", the style
// being the number of its combined flags.
std::string Describe(const PageFont& font) {
  return font.Family + " " + std::to_string(font.SizePt) + " style " + std::to_string(font.Style);
}

// NeedsShaping has to be false first. If the line went through pango anyway, the two widths would
// agree without the table having been used.
TEST(GlyphTableTest, PlainLinesMeasureAsPangoShapesThem) {
  PangoTextMetrics metrics;
  for (const PageFont& font : kFonts) {
    for (const char* text : kPlainTexts) {
      SCOPED_TRACE(Describe(font) + ": " + text);
      EXPECT_FALSE(metrics.NeedsShaping(font, text));
      EXPECT_NEAR(metrics.Width(font, text), metrics.DrawnWidth(font, text), 1e-6);
    }
  }
}

// An image of a line drawn one way or the other, on whole pixels so that
// both ways have the same origin to the last bit.
class LineImage {
 public:
  // A8 keeps one coverage byte per pixel and no colour. A new cairo image surface starts at zero,
  // so any other value was drawn.
  LineImage() : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight)) {}
  ~LineImage() { cairo_surface_destroy(surface_); }
  // The destructor gives up the surface, so a copy would destroy it a second time.
  LineImage(const LineImage&) = delete;
  LineImage& operator=(const LineImage&) = delete;

  template <typename Show>
  void Draw(Show&& show) {
    // The context is scaled to millimetres and the line starts at (5, 20), which is pixel (50,
    // 200). The flush must come before Pixels reads the surface's memory directly.
    cairo_t* cr = cairo_create(surface_);
    cairo_scale(cr, kPixelsPerMM, kPixelsPerMM);
    show(cr, 5.0, 20.0);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }
  std::vector<uint8_t> Pixels() const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<uint8_t> pixels;
    // Rows are a stride apart, which cairo may make wider than the picture, so just the kWidth
    // bytes of each row are taken.
    for (int y = 0; y < kHeight; ++y)
      pixels.insert(pixels.end(), data + y * stride, data + y * stride + kWidth);
    return pixels;
  }
  // Counts pixels more than half covered, so a faint antialiased fringe alone does not pass for
  // text.
  int Inked() const {
    int n = 0;
    for (uint8_t alpha : Pixels()) n += alpha > 128;
    return n;
  }

 private:
  // At 10 pixels to the millimetre this holds 240 by 30 mm, with 20 mm above the baseline and 10
  // mm below it.
  static constexpr int kWidth = 2400, kHeight = 300;
  static constexpr double kPixelsPerMM = 10;
  cairo_surface_t* surface_;
};

TEST(GlyphTableTest, PlainLinesDrawTheGlyphsPangoDrawsWherePangoDrawsThem) {
  PangoTextMetrics metrics;
  for (const PageFont& font : kFonts) {
    for (const char* text : kPlainTexts) {
      SCOPED_TRACE(Describe(font) + ": " + text);
      LineImage table, pango;
      table.Draw([&](cairo_t* cr, double x, double y) { metrics.ShowText(cr, font, text, x, y); });
      pango.Draw(
          [&](cairo_t* cr, double x, double y) { metrics.ShowShapedText(cr, font, text, x, y); });
      // Two blank images would be equal too, so ink is required before the comparison. After that
      // all 2400 * 300 alpha bytes must match, which also catches shifts too small to see.
      EXPECT_GT(table.Inked(), 0);
      EXPECT_TRUE(table.Pixels() == pango.Pixels());
    }
  }
}

TEST(GlyphTableTest, LinesThatNeedShapingStillMeasureAndDraw) {
  PangoTextMetrics metrics;
  for (const PageFont& font : {kFonts[0], kFonts[2]}) {
    for (const char* text : kShapedTexts) {
      SCOPED_TRACE(Describe(font) + ": " + text);
      EXPECT_TRUE(metrics.NeedsShaping(font, text));
      const double width = metrics.Width(font, text);
      EXPECT_GT(width, 0);
      EXPECT_NEAR(width, metrics.DrawnWidth(font, text), 1e-9);
      LineImage image;
      image.Draw([&](cairo_t* cr, double x, double y) { metrics.ShowText(cr, font, text, x, y); });
      EXPECT_GT(image.Inked(), 0);
    }
  }
}

// A line placed from the table reports the ink it covers, so the painter
// can tell whether it stays inside its field.
TEST(GlyphTableTest, PlacedLinesReportTheirInk) {
  PangoTextMetrics metrics;
  const PageFont font{"Arial", 10, 0};
  struct Case {
    const char* Text;
    bool Inked;
  };
  // Three spaces and the empty string are both placed successfully but leave no ink. They differ
  // in the run: the spaces still put glyphs in it, the empty string does not.
  for (Case c : {Case{"Mj", true}, Case{"12.50", true}, Case{"   ", false}, Case{"", false}}) {
    SCOPED_TRACE(c.Text);
    GlyphRun line;
    PageRect ink;
    ASSERT_TRUE(metrics.PlaceGlyphs(font, c.Text, 20, 50, line, ink));
    EXPECT_EQ(line.Empty(), std::strlen(c.Text) == 0);
    if (!c.Inked) {
      EXPECT_FALSE(ink.W > 0 && ink.H > 0);
      continue;
    }
    const FontMetrics fm = metrics.Metrics(font);
    // Y grows downwards from the top of the page. The 0.1 mm of slack on each side allows for
    // glyphs that reach slightly past their advance width.
    EXPECT_GE(ink.X, 20 - 0.1);
    EXPECT_LE(ink.X + ink.W, 20 + metrics.Width(font, c.Text) + 0.1);
    EXPECT_LT(ink.Y, 50);  // rises above the baseline
    EXPECT_GE(ink.Y, 50 - fm.AscentMM);
    EXPECT_LE(ink.Y + ink.H, 50 + fm.DescentMM);
  }
  // "j" reaches below the baseline, "M" does not.
  GlyphRun line;
  PageRect m, mj;
  ASSERT_TRUE(metrics.PlaceGlyphs(font, "M", 20, 50, line, m));
  ASSERT_TRUE(metrics.PlaceGlyphs(font, "Mj", 20, 50, line, mj));
  // The bottom of "M" has to meet the baseline at 50 mm, while "j" must take the box at least 0.3
  // mm lower. A box built from the font's ascent and descent would fail the first check.
  EXPECT_NEAR(m.Y + m.H, 50, 0.05);
  EXPECT_GT(mj.Y + mj.H, 50 + 0.3);
  // Underlines and strike-outs are drawn by pango.
  EXPECT_FALSE(metrics.PlaceGlyphs({"Arial", 10, fsUnderline}, "Mj", 20, 50, line, m));
  // Arabic letters change form with their neighbours, so a table of single glyphs cannot place
  // them and PlaceGlyphs has to refuse.
  EXPECT_FALSE(metrics.PlaceGlyphs(font, "فاتورة", 20, 50, line, m));
}

TEST(GlyphTableTest, Utf8IsDecodedOnlyWhenWellFormed) {
  struct Case {
    const char* Bytes;
    char32_t CodePoint;  // 0: refused
  };
  // Two worked values: C3 B1 carries the bits 0x03 and 0x31, giving 0x03 * 64 + 0x31 = 0xF1. F4 90
  // 80 80 would give 0x110000, one past the last code point.
  const Case cases[] = {
      {"A", U'A'},
      {"\xC3\xB1", U'ñ'},
      {"\xE2\x82\xAC", U'€'},
      {"\xF0\x9F\x98\x80", 0x1F600},
      {"\xC3", 0},  // cut
      {"\xC0\xAF", 0},
      {"\xE0\x80\xAF", 0},      // overlong
      {"\xED\xA0\x80", 0},      // surrogate
      {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
      {"\xE2\x28\xA1", 0},      // bad continuation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    std::string_view text = c.Bytes;
    std::size_t i = 0;
    char32_t codePoint = 0;
    const bool decoded = NextCodePoint(text, i, codePoint);
    EXPECT_EQ(decoded, c.CodePoint != 0);
    if (decoded) {
      EXPECT_EQ(codePoint, c.CodePoint);
      // The index must have moved past the whole sequence, since a caller walks a string by it.
      // After a refusal neither the index nor the code point is checked.
      EXPECT_EQ(i, text.size());
    }
  }
}

// The function returns how many units it took. For D83D DE00 that is 2, and the value is 0x10000 +
// 0x3D * 0x400 + 0x200 = 0x1F600. A surrogate without its partner counts as one unit and keeps its
// own value, so a walk over damaged text still advances.
TEST(GlyphTableTest, Utf16PairsAreJoinedAndLoneSurrogatesLeftAsTheyAre) {
  struct Case {
    std::u16string Units;
    char32_t CodePoint;
    std::size_t Taken;
  };
  const Case cases[] = {
      {u"A", U'A', 1},
      {u"\u00F1x", U'ñ', 1},
      {u"\U0001F600", 0x1F600, 2},
      {std::u16string{char16_t(0xD83D)}, 0xD83D, 1},                    // cut pair
      {std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, 0xDE00, 1},  // low before high
      {std::u16string{char16_t(0xD83D), u'a'}, 0xD83D, 1},
  };
  for (const Case& c : cases) {
    char32_t codePoint = 0;
    EXPECT_EQ(Utf16CodePoint(c.Units, 0, codePoint), c.Taken);
    EXPECT_EQ(codePoint, c.CodePoint);
  }
}

}  // namespace
}  // namespace kolvex
