// The GDI painter on memory bitmaps: what the preview, the printers and
// the PNG files of the Windows build show, read back pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GdiTestTools.h"
#include "PictureBytes.h"
#include "engine/Font.h"

namespace kolvex {
namespace {

using testing::Draw;
using testing::kBlack;
using testing::kWhite;
using testing::MakeText;
using testing::Pen;
using testing::Pixels;
using testing::Probe;
using testing::Sans;
using testing::Scale;
using testing::SmallPage;

constexpr double kDpi = testing::kTenPixelsPerMM;

void ExpectProbes(const Pixels& pixels, const std::vector<Probe>& probes) {
  for (const Probe& p : probes)
    EXPECT_EQ(pixels.At(p.X, p.Y), p.Rgb) << p.What << std::hex << " got " << pixels.At(p.X, p.Y);
}

class GdiPainterTest : public ::testing::Test {
 protected:
  GdiTextMetrics metrics_;
};

// Every painter draws this page to the same pixels (PaintedPages.h).
TEST_F(GdiPainterTest, ShapesLandOnTheirPixels) {
  const Pixels pixels = Draw(testing::ShapesPage(), kDpi, metrics_);
  ASSERT_EQ(pixels.Width(), 400);
  ASSERT_EQ(pixels.Height(), 300);
  ExpectProbes(pixels, testing::ShapesProbes());
}

// The same rectangle and line at the resolutions of a screen, a receipt
// printer and office printers: each lands where its millimetres say.
TEST_F(GdiPainterTest, ShapesScaleWithTheResolution) {
  Page page = SmallPage();
  page.Items.push_back(RectItem{{5, 4, 12.5, 6}, Pen(psClear), true, clBlack});
  page.Items.push_back(LineItem{20, 20, 35, 20, Pen(psSolid, 1.0)});
  for (double dpi : {96.0, 203.0, 300.0, 600.0}) {
    SCOPED_TRACE(dpi);
    const double scale = Scale(dpi);
    const Pixels pixels = Draw(page, dpi, metrics_);
    const Pixels::Span across = pixels.InkColumns(0, static_cast<int>(12 * scale));
    const Pixels::Span down = pixels.InkRows(0, static_cast<int>(18 * scale));
    EXPECT_NEAR(across.First, 5 * scale, 1);
    EXPECT_NEAR(across.Last + 1, 17.5 * scale, 1);
    EXPECT_NEAR(down.First, 4 * scale, 1);
    EXPECT_NEAR(down.Last + 1, 10 * scale, 1);
    // A pen of a millimetre is a millimetre of rows, centred on its line.
    const Pixels::Span line = pixels.InkRows(static_cast<int>(25 * scale), pixels.Width());
    EXPECT_NEAR(line.Last + 1 - line.First, scale, 1);
    EXPECT_NEAR((line.First + line.Last + 1) / 2.0, 20 * scale, 1);
    const Pixels::Span length = pixels.InkColumns(static_cast<int>(19 * scale), pixels.Height());
    EXPECT_NEAR(length.First, 20 * scale, 1);
    EXPECT_NEAR(length.Last + 1, 35 * scale, 1);
  }
}

// Each pen style draws its dashes as GDI spaces a one-pixel pen's, scaled
// to the line's width: runs of ink and gaps of the pattern's lengths.
TEST_F(GdiPainterTest, PenStylesDrawTheirDashPatterns) {
  struct StyleCase {
    const char* What;
    TPenStyle Style;
    double WidthMM;
  };
  const StyleCase cases[] = {
      {"solid", psSolid, 0.1},         {"inside frame", psInsideFrame, 0.1},
      {"dash", psDash, 0.1},           {"dot", psDot, 0.1},
      {"dash dot", psDashDot, 0.1},    {"dash dot dot", psDashDotDot, 0.1},
      {"wide dash", psDash, 0.3},      {"wide dash dot dot", psDashDotDot, 0.3},
      {"hair-thin dot", psDot, 0.001},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.What);
    Page page = SmallPage();
    page.WidthMM = 120;
    page.Items.push_back(LineItem{0, 15, 120, 15, Pen(c.Style, c.WidthMM)});
    const Pixels pixels = Draw(page, kDpi, metrics_);
    // Runs of ink and gaps along the line's middle row.
    std::vector<int> runs;
    bool inked = pixels.Dark(0, 150);
    int length = 0;
    for (int x = 0; x < pixels.Width(); ++x) {
      if (pixels.Dark(x, 150) != inked) {
        runs.push_back(length);
        inked = !inked;
        length = 0;
      }
      ++length;
    }
    const std::span<const double> pattern = PenDashPattern(c.Style);
    if (pattern.empty()) {
      EXPECT_TRUE(runs.empty() && inked) << "one unbroken line";
      continue;
    }
    ASSERT_TRUE(pixels.Dark(0, 150)) << "a dash begins the line";
    // Whole patterns, the first run cut by nothing: compare two of them.
    ASSERT_GE(runs.size(), 2 * pattern.size());
    const double unit = std::max(std::round(c.WidthMM * Scale(kDpi)), kMMPerPixel * Scale(kDpi));
    for (std::size_t i = 0; i < 2 * pattern.size(); ++i)
      EXPECT_NEAR(runs[i], std::round(pattern[i % pattern.size()] * unit), 1.5)
          << (i % 2 ? "gap " : "dash ") << i;
  }
}

// Wide pens stay wide; a pen thinner than a pixel still shows as one.
TEST_F(GdiPainterTest, ThinPensStillShowAndWidePensAreWide) {
  Page page = SmallPage();
  page.Items.push_back(LineItem{0, 10, 40, 10, Pen(psSolid, 0.001)});
  page.Items.push_back(LineItem{0, 20, 40, 20, Pen(psSolid, 1.0)});
  const Pixels pixels = Draw(page, kDpi, metrics_);
  int thin = 0, wide = 0;
  for (int y = 90; y < 110; ++y) thin += pixels.Dark(200, y);
  for (int y = 190; y < 210; ++y) wide += pixels.Dark(200, y);
  EXPECT_EQ(thin, 1);
  EXPECT_EQ(wide, 10);
}

// An inside-frame outline keeps its whole stroke within the shape; a plain
// one is centred on the edge.
TEST_F(GdiPainterTest, InsideFramePensStayInsideTheirShape) {
  Page page = SmallPage();
  page.Items.push_back(RectItem{{5, 5, 10, 10}, Pen(psInsideFrame, 1.0), false, clWhite});
  page.Items.push_back(RectItem{{25, 5, 10, 10}, Pen(psSolid, 1.0), false, clWhite});
  const Pixels pixels = Draw(page, kDpi, metrics_);
  const Pixels::Span inside = pixels.InkColumns(100, 101);
  EXPECT_EQ(inside.First, 50);
  const Pixels::Span centred = pixels.InkColumns(0, 300);
  EXPECT_NEAR(centred.Last + 1, 355, 1);
  EXPECT_EQ(pixels.InkIn(0, 0, 50, 300), 0) << "nothing left of the inside frame";
  EXPECT_EQ(pixels.InkIn(150, 0, 245, 300), 0) << "nothing between the shapes";
}

// Text clipped to its field leaves no ink outside it, whichever way it is
// aligned and however much it overflows; what fits is drawn whole.
TEST_F(GdiPainterTest, TextLeavesNoInkOutsideItsField) {
  struct ClipCase {
    const char* What;
    TextItem Text;
  };
  const ClipCase cases[] = {
      {"overflowing to the right", MakeText("WWWWWWWWWWWWWW", 5, 14, {5, 8, 10, 8}, Sans(12))},
      {"overflowing to the left", MakeText("WWWWWWWWWWWWWW", -20, 14, {5, 8, 10, 8}, Sans(12))},
      {"taller than its field", MakeText("Agj", 10, 20, {10, 15, 20, 3}, Sans(30))},
      {"bold italic, big", MakeText("WfjW", 8, 20, {10, 10, 12, 12}, Sans(40, fsBold | fsItalic))},
      {"underlined past its field",
       MakeText("subrayado", 5, 14, {5, 8, 8, 8}, Sans(12, fsUnderline | fsStrikeOut))},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.What);
    Page page = SmallPage();
    page.Items.push_back(c.Text);
    for (double dpi : {96.0, kDpi, 600.0}) {
      SCOPED_TRACE(dpi);
      const double scale = Scale(dpi);
      const Pixels pixels = Draw(page, dpi, metrics_);
      const PageRect& clip = c.Text.Clip;
      const int left = static_cast<int>(std::lround(clip.X * scale)),
                top = static_cast<int>(std::lround(clip.Y * scale)),
                right = static_cast<int>(std::lround((clip.X + clip.W) * scale)),
                bottom = static_cast<int>(std::lround((clip.Y + clip.H) * scale));
      const int all = pixels.InkIn(0, 0, pixels.Width(), pixels.Height());
      EXPECT_GT(all, 0) << "the text shows";
      EXPECT_EQ(pixels.InkIn(left, top, right, bottom), all) << "all of it in the field";
    }
  }
}

// Characters are spaced by the advances the layout measured: the ink of a
// line ends where its measured width says, at every resolution, although
// GDI's own fonts round differently at each.
TEST_F(GdiPainterTest, TextSpansItsMeasuredWidthAtEveryResolution) {
  const PageFont fonts[] = {Sans(10), Sans(7, fsBold), {"Liberation Serif", 11, fsItalic}};
  for (const PageFont& font : fonts) {
    SCOPED_TRACE(font.Family + " " + std::to_string(font.SizePt));
    const std::string text = "HHHH HHHH HHHH";  // no side bearings to speak of
    const double width = metrics_.Width(font, text);
    Page page = SmallPage();
    page.WidthMM = 80;
    page.Items.push_back(MakeText(text, 5, 15, {0, 0, 80, 30}, font));
    for (double dpi : {96.0, 203.0, 300.0, 600.0}) {
      SCOPED_TRACE(dpi);
      const double scale = Scale(dpi);
      const Pixels::Span ink = Draw(page, dpi, metrics_).InkColumns(0, 1 << 20);
      ASSERT_GE(ink.First, 0);
      // H's side bearings are under 0.4 mm at these sizes; a pixel's rounding on top.
      EXPECT_NEAR(ink.First / scale, 5, 0.4 + 1 / scale);
      EXPECT_NEAR((ink.Last + 1) / scale, 5 + width, 0.4 + 1 / scale);
    }
  }
}

// Totals known only at the end are appended when the page is painted and
// the completed line is aligned again in its field.
TEST_F(GdiPainterTest, DeferredTotalsAreAppendedAndAligned) {
  Page page = SmallPage();
  TextItem pages = MakeText("Pagina 1 de ", 0, 15, {5, 8, 30, 10}, Sans(10));
  pages.Deferred = DeferredValue::PageCount;
  pages.Align = taRightJustify;
  page.Items.push_back(pages);
  const Pixels unknown = Draw(page, kDpi, metrics_);
  const Pixels known = Draw(page, kDpi, metrics_, 0, 0, DocumentTotals{12, 345});
  const double width = metrics_.Width(Sans(10), "Pagina 1 de 345");
  const Pixels::Span ink = known.InkColumns(0, 300);
  EXPECT_NEAR((ink.Last + 1) / 10.0, 35, 0.4) << "right-aligned once completed";
  EXPECT_NEAR(ink.First / 10.0, 35 - width, 0.4);
  EXPECT_NE(known, unknown);
}

// A strip of rows drawn with the page's offset is the same rows of the page
// drawn whole: the PNG writer and the receipt raster rely on it.
TEST_F(GdiPainterTest, AStripOfAPageIsThoseRowsOfThePageDrawnWhole) {
  Page page;
  page.WidthMM = 60;
  page.LengthMM = 80;
  page.Items.push_back(EllipseItem{{10, 10, 40, 50}, Pen(psSolid, 0.8), true, 0x00C0FF});
  page.Items.push_back(LineItem{5, 5, 55, 75, Pen(psDash, 0.5)});
  page.Items.push_back(MakeText("Cruza la franja", 5, 40.5, {5, 35, 50, 8}, Sans(14)));
  page.Items.push_back(BarsItem{{{40, 30, 0.4, 30}, {41, 30, 0.8, 30}}, clBlack, {}, {}});
  constexpr double dpi = 203;
  const Pixels whole = Draw(page, dpi, metrics_);
  for (int top : {0, 1, 97, 317, whole.Height() - 5}) {
    SCOPED_TRACE(top);
    const int rows = std::min(113, whole.Height() - top);
    const Pixels strip = Draw(page, dpi, metrics_, top, rows);
    int differing = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < whole.Width(); ++x) differing += strip.At(x, y) != whole.At(x, top + y);
    EXPECT_EQ(differing, 0);
  }
}

// A bar code's modules get the same whole number of device pixels each,
// so every bar of one width is as wide as every other.
TEST_F(GdiPainterTest, BarcodeModulesGetWholePixels) {
  // Bars of 1, 2 and 3 modules of 0.33 mm on a grid of half-modules.
  const double module = 0.33;
  BarsItem bars;
  bars.Grid.Unit = module / 2;
  bars.Grid.UnitsPerModule = 2;
  bars.Grid.Left = 5;
  const int widths[] = {1, 2, 3, 1, 1, 3, 2, 1};
  double x = 5;
  int modules = 0;
  for (int w : widths) {
    bars.Bars.push_back({x, 5, w * module, 10});
    x += (w + 1) * module;
    modules += w + 1;
  }
  bars.Grid.Columns = 2 * modules;
  bars.Grid.Field = {5, 5, modules * module, 10};
  Page page = SmallPage();
  page.Items.push_back(bars);
  for (double dpi : {203.0, 300.0}) {
    SCOPED_TRACE(dpi);
    const Pixels pixels = Draw(page, dpi, metrics_);
    const int row = static_cast<int>(10 * Scale(dpi));
    std::vector<int> inked;
    int run = 0;
    for (int px = 0; px < pixels.Width(); ++px) {
      if (pixels.Dark(px, row)) {
        ++run;
      } else if (run) {
        inked.push_back(run);
        run = 0;
      }
    }
    ASSERT_EQ(inked.size(), std::size(widths));
    const int one = inked[0];
    EXPECT_GE(one, 1);
    for (std::size_t i = 0; i < inked.size(); ++i) EXPECT_EQ(inked[i], widths[i] * one) << i;
  }
}

std::shared_ptr<const TPicture> Picture(PictureFormat format, testing::ByteVector bytes) {
  auto picture = std::make_shared<TPicture>();
  picture->Format = format;
  picture->Bytes = std::move(bytes);
  return picture;
}

// Pictures drawn by DrawablePicture: a bitmap stretched over its
// destination, a metafile played into it, both cut at the field's edge.
TEST_F(GdiPainterTest, PicturesFillTheirDestinationWithinTheirField) {
  Page page = SmallPage();
  // A 4 x 2 green bitmap stretched over 8 x 4 mm, its field only the left half.
  page.Items.push_back(ImageItem{{2, 20, 8, 4},
                                 {2, 20, 4, 4},
                                 Picture(PictureFormat::Bitmap, testing::MakeBmp(4, 2, 0x00FF00))});
  // Stored top row first, drawn at its own size of 3 x 3 screen pixels.
  page.Items.push_back(
      ImageItem{{20, 5, 3 * kMMPerPixel, 3 * kMMPerPixel},
                {20, 5, 10, 10},
                Picture(PictureFormat::Bitmap, testing::MakeBmp(3, 3, 0x0000FF, true))});
  // Red rectangles with a black outline over the whole picture.
  page.Items.push_back(ImageItem{
      {25, 15, 10, 5}, {0, 0, 40, 30}, Picture(PictureFormat::Metafile, testing::MakeEmf())});
  page.Items.push_back(ImageItem{
      {25, 22, 10, 5}, {0, 0, 40, 30}, Picture(PictureFormat::Metafile, testing::MakeWmf(true))});
  // Bytes that decode as nothing are left out; the rest of the page is drawn.
  page.Items.push_back(ImageItem{
      {2, 2, 5, 5}, {0, 0, 40, 30}, Picture(PictureFormat::Jpeg, testing::ByteVector(64, 0x5A))});
  ExpectProbes(Draw(page, kDpi, metrics_),
               {
                   {"bitmap's top left", 21, 201, 0x00FF00},
                   {"bitmap's middle, inside the field", 50, 220, 0x00FF00},
                   {"bitmap, outside the field", 70, 220, kWhite},
                   {"above the bitmap", 30, 198, kWhite},
                   {"small bitmap", 201, 51, 0x0000FF},
                   {"past the small bitmap", 203 + static_cast<int>(30 * kMMPerPixel), 51, kWhite},
                   {"EMF's middle", 300, 175, 0xFF0000},
                   {"left of the EMF", 245, 175, kWhite},
                   {"below the EMF", 300, 203, kWhite},
                   {"WMF's middle", 300, 245, 0xFF0000},
                   {"right of the WMF", 355, 245, kWhite},
                   {"where the damaged picture would be", 40, 40, kWhite},
               });
}

// Every pen, brush and font the painter makes is deleted again: a host
// that previews all day keeps its GDI handles.
TEST_F(GdiPainterTest, PaintingLeavesNoGdiObjectBehind) {
  Page page = SmallPage();
  page.Items.push_back(RectItem{{1, 1, 10, 10}, Pen(psDash, 0.3), true, 0x00FF00});
  page.Items.push_back(EllipseItem{{12, 1, 10, 10}, Pen(psInsideFrame, 0.5), true, 0xFF0000});
  page.Items.push_back(LineItem{0, 20, 40, 25, Pen(psDashDot, 0.2)});
  page.Items.push_back(MakeText("Texto 123", 2, 28, {0, 22, 40, 8}, Sans(9, fsBold)));
  page.Items.push_back(BarsItem{{{30, 12, 0.5, 5}}, clBlack, {}, {}});
  page.Items.push_back(ImageItem{{2, 12, 8, 4},
                                 {2, 12, 8, 4},
                                 Picture(PictureFormat::Bitmap, testing::MakeBmp(4, 2, 0x00FF00))});
  page.Items.push_back(ImageItem{
      {12, 12, 8, 4}, {0, 0, 40, 30}, Picture(PictureFormat::Metafile, testing::MakeEmf())});
  GdiTextMetrics metrics;
  Draw(page, kDpi, metrics);  // the font cache's first entries are made here
  const DWORD before = testing::LiveGdiObjects();
  for (int i = 0; i < 20; ++i) Draw(page, 96 + 10 * i, metrics);
  EXPECT_EQ(testing::LiveGdiObjects(), before);
}

}  // namespace
}  // namespace kolvex
