#include <gtest/gtest.h>

#include <filesystem>

#include "PaintTestTools.h"
#include "PictureFixtures.h"
#include "platform/PictureDecoder.h"
#include "platform/posix/PangoTextMetrics.h"
#include "render/PngExport.h"

namespace kolvex {
namespace {

using testing::MakeText;
using testing::PngImage;

// 254 dpi: ten pixels to the millimetre, pixel n covers [n/10, (n+1)/10) mm.
constexpr double kDpi = 254;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

PenSpec Pen(TPenStyle style = psSolid, double widthMM = 0.1, TColor color = clBlack) {
  return {style, widthMM, color};
}

std::shared_ptr<const TPicture> Decoded(PictureFormat format, testing::ByteVector bytes) {
  auto picture = std::make_shared<TPicture>();
  picture->Format = format;
  picture->Bytes = std::move(bytes);
  DecodePicture(*picture);
  return picture;
}

std::shared_ptr<const TPicture> Bitmap(int width, int height, uint32_t rgb) {
  return Decoded(PictureFormat::Bitmap, testing::MakeBmp(width, height, rgb));
}

class PaintPngTest : public ::testing::Test {
 protected:
  PngImage Render(const Page& page) {
    std::string path = dir_ / "page.png";
    EXPECT_EQ(ExportPng({page}, {}, fonts_, path, kDpi), 1);
    return PngImage(path);
  }
  static Page SmallPage() {
    Page page;
    page.WidthMM = 40;
    page.LengthMM = 30;
    return page;
  }

  testing::TempDir dir_;
  PangoTextMetrics fonts_;
};

struct Probe {
  const char* What;
  int X, Y;
  uint32_t Rgb;
};

TEST_F(PaintPngTest, ShapesLandOnTheirPixels) {
  Page page = SmallPage();
  page.Items.push_back(RectItem{{10, 10, 20, 10}, Pen(), true, clWhite});
  page.Items.push_back(RectItem{{2, 2, 5, 5}, Pen(psClear), true, 0x0000FF});  // red, no outline
  page.Items.push_back(LineItem{5, 25, 35, 25, Pen()});
  page.Items.push_back(LineItem{0, 28, 40, 28, Pen(psClear)});
  page.Items.push_back(EllipseItem{{25, 2, 10, 6}, Pen(psSolid, 0.3, 0x00FF00), true, 0xFF0000});
  page.Items.push_back(BarsItem{{{30, 20, 0.5, 4}, {31, 20, 0.2, 4}}, clBlack});
  PngImage png = Render(page);
  ASSERT_TRUE(png.Ok());
  ASSERT_EQ(png.Width(), 400);
  ASSERT_EQ(png.Height(), 300);

  const Probe probes[] = {
      {"rectangle's left edge", 100, 150, kBlack},
      {"rectangle's right edge", 300, 150, kBlack},
      {"rectangle's top edge", 200, 100, kBlack},
      {"rectangle's bottom edge", 200, 200, kBlack},
      {"inside the rectangle", 150, 150, kWhite},
      {"beside the rectangle", 98, 150, kWhite},
      {"red fill, BGR colour", 40, 40, 0xFF0000},
      {"red fill's first column", 20, 40, 0xFF0000},
      {"left of the red fill", 19, 40, kWhite},
      {"below the red fill", 40, 70, kWhite},
      {"line through y = 25", 200, 250, kBlack},
      {"line's first pixel", 50, 250, kBlack},
      {"before the line", 48, 250, kWhite},
      {"above the line", 200, 248, kWhite},
      {"below the line", 200, 252, kWhite},
      {"clear pen draws nothing", 200, 280, kWhite},
      {"ellipse's centre, blue fill", 300, 50, 0x0000FF},
      {"ellipse's bounding corner", 252, 22, kWhite},
      {"ellipse's outline", 300, 20, 0x00FF00},
      {"first bar", 302, 220, kBlack},
      {"between the bars", 307, 220, kWhite},
      {"second bar", 311, 220, kBlack},
      {"below the bars", 302, 241, kWhite},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(png.Pixel(p.X, p.Y), p.Rgb) << p.What << std::hex << " got " << png.Pixel(p.X, p.Y);
}

TEST_F(PaintPngTest, PenStylesDashTheLine) {
  struct StyleCase {
    TPenStyle Style;
    bool Gaps;
  };
  for (StyleCase c :
       {StyleCase{psSolid, false}, StyleCase{psInsideFrame, false}, StyleCase{psDash, true},
        StyleCase{psDot, true}, StyleCase{psDashDot, true}, StyleCase{psDashDotDot, true}}) {
    SCOPED_TRACE(static_cast<int>(c.Style));
    Page page = SmallPage();
    page.Items.push_back(LineItem{0, 15, 40, 15, Pen(c.Style, 0.1)});
    PngImage png = Render(page);
    int dark = 0;
    for (int x = 0; x < 400; ++x) dark += png.Dark(x, 150);
    if (c.Gaps) {
      EXPECT_GT(dark, 100);
      EXPECT_LT(dark, 350);
    } else {
      EXPECT_EQ(dark, 400);
    }
  }
}

TEST_F(PaintPngTest, ThinPensStillShowAndWidePensAreWide) {
  Page page = SmallPage();
  page.Items.push_back(LineItem{0, 10, 40, 10, Pen(psSolid, 0.001)});
  page.Items.push_back(LineItem{0, 20, 40, 20, Pen(psSolid, 1.0)});
  PngImage png = Render(page);
  int thin = 0, wide = 0;
  for (int y = 90; y < 110; ++y) thin += png.Dark(200, y);
  for (int y = 190; y < 210; ++y) wide += png.Dark(200, y);
  EXPECT_EQ(thin, 1);
  EXPECT_EQ(wide, 10);
}

TEST_F(PaintPngTest, PicturesFillTheirDestinationWithinTheirField) {
  Page page = SmallPage();
  // A 4 x 2 green bitmap stretched over 8 x 4 mm, its field only the left half.
  page.Items.push_back(ImageItem{{2, 20, 8, 4}, {2, 20, 4, 4}, Bitmap(4, 2, 0x00FF00)});
  // Drawn at its own size of 3 x 3 screen pixels.
  page.Items.push_back(ImageItem{
      {20, 5, 3 * kMMPerPixel, 3 * kMMPerPixel}, {20, 5, 10, 10}, Bitmap(3, 3, 0x0000FF)});
  PngImage png = Render(page);
  const Probe probes[] = {
      {"picture's top left", 21, 201, 0x00FF00},
      {"picture's middle, inside the field", 50, 220, 0x00FF00},
      {"picture, outside the field", 70, 220, kWhite},
      {"above the picture", 30, 198, kWhite},
      {"small picture", 201, 51, 0x0000FF},
      {"past the small picture", 203 + static_cast<int>(30 * kMMPerPixel), 51, kWhite},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(png.Pixel(p.X, p.Y), p.Rgb) << p.What << std::hex << " got " << png.Pixel(p.X, p.Y);
}

// Metafiles are drawn at the output's resolution into their destination:
// the fixtures are red rectangles with a black outline over the whole picture.
TEST_F(PaintPngTest, MetafilesAreDrawnIntoTheirDestination) {
  const std::pair<const char*, testing::ByteVector> metafiles[] = {{"wmf", testing::MakeWmf(true)},
                                                                   {"emf", testing::MakeEmf()}};
  for (const auto& [name, bytes] : metafiles) {
    SCOPED_TRACE(name);
    Page page = SmallPage();
    page.Items.push_back(
        ImageItem{{10, 10, 20, 10}, {0, 0, 40, 30}, Decoded(PictureFormat::Metafile, bytes)});
    PngImage png = Render(page);
    EXPECT_EQ(png.Pixel(200, 150), 0xFF0000u) << std::hex << png.Pixel(200, 150);
    EXPECT_EQ(png.Pixel(110, 110), 0xFF0000u) << std::hex << png.Pixel(110, 110);
    EXPECT_EQ(png.Pixel(95, 150), kWhite);
    EXPECT_EQ(png.Pixel(200, 205), kWhite);
  }
}

// The ink of a text spans the width the metrics measured, and none of it
// leaves the field.
TEST_F(PaintPngTest, TextSpansItsMeasuredWidthAndStaysInItsField) {
  Page page = SmallPage();
  PageFont font{"Arial", 10, 0};
  page.Items.push_back(MakeText("MMMM", 5, 10, {0, 0, 40, 15}, font));
  page.Items.push_back(MakeText("MMMMMMMM", 5, 25, {5, 18, 10, 10}, font));
  PngImage png = Render(page);
  auto inkColumns = [&](int top, int bottom, int& first, int& last) {
    first = 400, last = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 400; ++x)
        if (png.Dark(x, y)) first = std::min(first, x), last = std::max(last, x);
  };
  int first, last;
  inkColumns(0, 150, first, last);
  double width = fonts_.Width(font, "MMMM");
  // M's side bearings are under 0.3 mm at 10 points.
  EXPECT_NEAR(first / 10.0, 5, 0.35);
  EXPECT_NEAR((last + 1) / 10.0, 5 + width, 0.35);
  inkColumns(180, 280, first, last);
  EXPECT_GE(first, 50);
  EXPECT_LT(last, 150);
  EXPECT_GT(last, 140);  // cut at the field's edge, not before
}

TEST_F(PaintPngTest, EveryPageGetsItsFile) {
  std::vector<Page> pages(3, SmallPage());
  pages[1].WidthMM = 20;
  std::string path = dir_ / "doc.png";
  EXPECT_EQ(ExportPng(pages, {}, fonts_, path, kDpi), 3);
  const std::pair<const char*, int> files[] = {
      {"doc.png", 400}, {"doc-2.png", 200}, {"doc-3.png", 400}};
  for (auto [name, width] : files) {
    PngImage png(dir_ / name);
    ASSERT_TRUE(png.Ok()) << name;
    EXPECT_EQ(png.Width(), width) << name;
    EXPECT_EQ(png.Height(), 300) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "doc-4.png"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 3);
}

TEST(PngPagePathTest, LaterPagesAreNumberedBeforeTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"out.png", "out-2.png"},
      {"/tmp/a.b/out.png", "/tmp/a.b/out-2.png"},
      {"/tmp/a.b/out", "/tmp/a.b/out-2"},
      {"dir/.png", "dir/.png-2"},
  };
  for (auto [path, second] : cases) {
    EXPECT_EQ(PngPagePath(path, 1), path);
    EXPECT_EQ(PngPagePath(path, 2), second);
  }
}

}  // namespace
}  // namespace kolvex
