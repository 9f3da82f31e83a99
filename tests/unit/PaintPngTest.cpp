/*
 * Exports hand-built pages to PNG files in a temporary folder and reads them back, checking
 * pixels, sizes and the set of file names. Most drawing tests go through the fixture's Render at
 * ten pixels to the millimetre, so a position in mm times ten is the pixel to probe. The tests of
 * strips and of a long roll export at 150 dpi and read through gdk-pixbuf instead; the strip test
 * compares the file with the same page painted in one go by CairoPainter. Pictures are decoded
 * before they are put on a page.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PaintTestTools.h"
#include "PictureFixtures.h"
#include "platform/PictureDecoder.h"
#include "platform/posix/CairoPainter.h"
#include "platform/posix/CairoPtr.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PngExport.h"

namespace kolvex {
namespace {

using testing::kBlack;
using testing::kWhite;
using testing::MakeText;
using testing::Pen;
using testing::PngImage;
using testing::Probe;
using testing::SmallPage;

constexpr double kDpi = testing::kTenPixelsPerMM;

// DecodePicture works on the picture in place, so it runs while the object is still mutable; the
// page items then share it as const.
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
  // The image is loaded whole before returning, so a later call may overwrite page.png without
  // touching an earlier result.
  PngImage Render(const Page& page) {
    std::string path = dir_ / "page.png";
    EXPECT_EQ(ExportPng(PageList({page}), {}, fonts_, path, kDpi), 1);
    return PngImage(path);
  }

  testing::TempDir dir_;
  PangoTextMetrics fonts_;
};

TEST_F(PaintPngTest, ShapesLandOnTheirPixels) {
  PngImage png = Render(testing::ShapesPage());
  ASSERT_TRUE(png.Ok());
  // Checked before the probes because PngImage::Pixel does no range check.
  ASSERT_EQ(png.Width(), 400);
  ASSERT_EQ(png.Height(), 300);
  for (const Probe& p : testing::ShapesProbes())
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
    // At ten pixels to the mm the 0.1 mm pen is one pixel thick and lands on row 150, from edge to
    // edge, so the dark pixels of that row are the drawn part of the 400.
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
  // A hundredth of a pixel wide, too faint to count as dark if drawn to scale; one full pixel is
  // expected.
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
  // The stretched bitmap covers columns 20 to 99 and rows 200 to 239, but its field ends at column
  // 59, so 50 is green and 70 is white. The small one is about 7.9 pixels wide from column 200,
  // and the probe past it falls on column 210.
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
    // The destination is columns 100 to 299 and rows 100 to 199. The field is the whole page, so
    // the clip would not hide ink that strayed to column 95 or row 205.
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
  // Starts at its field's left edge and is wider than the field's 10 mm, so the right edge has to
  // cut it.
  page.Items.push_back(MakeText("MMMMMMMM", 5, 25, {5, 18, 10, 10}, font));
  PngImage png = Render(page);
  // Without ink, first stays at 400 and last at -1, and the checks that follow a call fail.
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
  // A narrower second page, 200 pixels against 400, shows up a page that went into the wrong file.
  pages[1].WidthMM = 20;
  std::string path = dir_ / "doc.png";
  EXPECT_EQ(ExportPng(PageList(pages), {}, fonts_, path, kDpi), 3);
  const std::pair<const char*, int> files[] = {
      {"doc.png", 400}, {"doc-2.png", 200}, {"doc-3.png", 400}};
  for (auto [name, width] : files) {
    PngImage png(dir_ / name);
    ASSERT_TRUE(png.Ok()) << name;
    EXPECT_EQ(png.Width(), width) << name;
    EXPECT_EQ(png.Height(), 300) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "doc-4.png"));
  // Exactly the three pages: a temporary left behind would count as a fourth entry.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 3);
}

// The set on disk is the last document's pages: an older, longer set's
// surplus pages go; files that only look alike beyond a gap, or of another
// name, stay.
TEST_F(PaintPngTest, AShorterSetReplacesALongerOneWhole) {
  std::string path = dir_ / "doc.png";
  for (const char* other : {"doc-9.png", "doc-x.png", "other-2.png"})
    std::ofstream(dir_ / other) << "not ours";
  EXPECT_EQ(ExportPng(PageList(std::vector<Page>(6, SmallPage())), {}, fonts_, path, kDpi), 6);
  std::vector<Page> pages(2, SmallPage());
  pages[1].WidthMM = 20;
  // Six pages left doc.png and doc-2 to doc-6. With two pages, doc-3 to doc-6 are surplus, and the
  // missing doc-7 is the gap that spares doc-9.
  EXPECT_EQ(ExportPng(PageList(pages), {}, fonts_, path, kDpi), 2);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // In byte order '-' comes before '.', so doc-2.png sorts ahead of doc.png.
  EXPECT_EQ(names, (std::vector<std::string>{"doc-2.png", "doc-9.png", "doc-x.png", "doc.png",
                                             "other-2.png"}));
  EXPECT_EQ(PngImage(dir_ / "doc-2.png").Width(), 200);
}

// A PNG as gdk-pixbuf (libpng) reads it, whatever its length.
class Pixbuf {
 public:
  // A file that cannot be read gives a null pixbuf, so Ok has to be asked before the other
  // methods.
  explicit Pixbuf(const std::string& path)
      : pixbuf_(gdk_pixbuf_new_from_file(path.c_str(), nullptr)) {}
  ~Pixbuf() {
    if (pixbuf_) g_object_unref(pixbuf_);
  }
  bool Ok() const { return pixbuf_ != nullptr; }
  int Width() const { return gdk_pixbuf_get_width(pixbuf_); }
  int Height() const { return gdk_pixbuf_get_height(pixbuf_); }
  uint32_t Pixel(int x, int y) const {
    // Rows are a rowstride apart, which may include padding, and a pixel is three or four bytes,
    // of which the first three are red, green and blue.
    const guchar* p = gdk_pixbuf_read_pixels(pixbuf_) +
                      static_cast<std::size_t>(y) * gdk_pixbuf_get_rowstride(pixbuf_) +
                      static_cast<std::size_t>(x) * gdk_pixbuf_get_n_channels(pixbuf_);
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
  std::string Option(const char* key) const {
    const char* value = gdk_pixbuf_get_option(pixbuf_, key);
    return value ? value : "";
  }

 private:
  GdkPixbuf* pixbuf_;
};

// Pages are drawn a strip of rows at a time: what crosses from one strip
// into the next must join without a seam, as one surface draws it.
TEST_F(PaintPngTest, APageDrawnInStripsIsThePageDrawnWhole) {
  constexpr double kStripDpi = 150;  // 1024-row strips end at 173.4 mm
  Page page;
  page.WidthMM = 100;
  page.LengthMM = 297;
  page.Items.push_back(EllipseItem{{10, 150, 40, 60}, Pen(psSolid, 0.8), true, 0x00C0FF});
  // Runs from 100 to 250 mm, so the dash pattern has to go on in the second strip where the first
  // one stopped.
  page.Items.push_back(LineItem{5, 100, 95, 250, Pen(psDash, 0.5)});
  // Rows 1021.7 to 1027.6, just across the border at row 1024.
  page.Items.push_back(RectItem{{60, 173, 30, 1}, Pen(), true, 0x0000FF});
  page.Items.push_back(MakeText("Cruza la franja", 55, 174.5, {55, 170, 45, 8}, {"Arial", 14, 0}));
  page.Items.push_back(BarsItem{{{60, 160, 0.4, 30}, {61, 160, 0.8, 30}}, clBlack, {}, {}});
  ASSERT_EQ(ExportPng(PageList({page}), {}, fonts_, dir_ / "strips.png", kStripDpi), 1);

  const double scale = kStripDpi / 25.4;
  const int width = static_cast<int>(std::ceil(page.WidthMM * scale));
  const int height = static_cast<int>(std::ceil(page.LengthMM * scale));
  CairoSurfacePtr whole(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  {
    CairoPtr cr(cairo_create(whole.get()));
    // A new RGB24 surface starts out black, so the paper is painted first.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), scale, scale);
    CairoPainter painter(fonts_, {}, {kStripDpi, true});
    painter.Paint(cr.get(), page);
  }
  cairo_surface_flush(whole.get());
  Pixbuf strips(dir_ / "strips.png");
  ASSERT_TRUE(strips.Ok());
  ASSERT_EQ(strips.Width(), width);
  ASSERT_EQ(strips.Height(), height);
  const unsigned char* data = cairo_image_surface_get_data(whole.get());
  const int stride = cairo_image_surface_get_stride(whole.get());
  int differing = 0, inked = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // RGB24 keeps a pixel in 32 bits with the top byte unused, which the mask drops.
      const uint32_t expected =
          *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
      differing += strips.Pixel(x, y) != expected;
      inked += expected != kWhite;
    }
  // Two blank pages would also agree, so a fair amount of ink is required for the exact comparison
  // to mean something.
  EXPECT_GT(inked, 5000);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(strips.Option("x-dpi"), "150");
}

// A receipt on a roll is one page as long as what it prints: longer than
// any image surface, still one PNG, in the memory of a strip.
TEST_F(PaintPngTest, ARollLongerThanAnImageSurfaceIsOnePng) {
  Page roll;
  roll.WidthMM = 80;
  roll.LengthMM = 6000;  // 35,433 rows at 150 dpi
  roll.Items.push_back(RectItem{{10, 20, 60, 10}, Pen(psClear), true, 0x0000FF});
  roll.Items.push_back(RectItem{{10, 5980, 60, 10}, Pen(psClear), true, 0xFF0000});
  roll.Items.push_back(MakeText("Total", 10, 5975, {10, 5968, 60, 9}, {"Arial", 12, 0}));
  ASSERT_EQ(ExportPng(PageList({roll}), {}, fonts_, dir_ / "roll.png", 150), 1);
  // Read through gdk-pixbuf, since cairo's image surfaces end at 32767 rows and PngImage loads
  // into one.
  Pixbuf png(dir_ / "roll.png");
  ASSERT_TRUE(png.Ok());
  // Partial pixels round up: 80 mm are 472.4 columns and 6000 mm are 35433.07 rows.
  EXPECT_EQ(png.Width(), 473);
  EXPECT_EQ(png.Height(), 35434);
  auto at = [&](double xMM, double yMM) {
    return png.Pixel(static_cast<int>(xMM * 150 / 25.4), static_cast<int>(yMM * 150 / 25.4));
  };
  // This rectangle was filled with 0x0000FF: the item's colour keeps red in the low byte, while
  // the pixel read back keeps it in the high one.
  EXPECT_EQ(at(40, 25), 0xFF0000u) << "red at the top";
  EXPECT_EQ(at(40, 5985), 0x0000FFu) << "blue at the foot";
  EXPECT_EQ(at(40, 3000), kWhite);
}

TEST(PngPagePathTest, LaterPagesAreNumberedBeforeTheExtension) {
  // A dot starts an extension when it is in the last path component and is not its first
  // character, so the dots of "a.b" and ".png" do not count and the number goes at the end.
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
