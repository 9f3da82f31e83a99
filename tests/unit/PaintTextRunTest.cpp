// The painter holds lines back to show those of one font and colour
// together, and clips only those whose ink leaves their field: what the page
// shows must not change for it.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "PaintTestTools.h"
#include "platform/posix/CairoPainter.h"
#include "platform/posix/PangoTextMetrics.h"

namespace kolvex {
namespace {

using testing::MakeText;

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000;  // 0x00BBGGRR
constexpr uint32_t kWhitePixel = 0xFFFFFF;
constexpr TColor kNoColor = 0xFFFFFFFF;

TColor ColorOf(uint32_t pixel) {  // 0xRRGGBB
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  if (r < 96 && g < 96 && b < 96) return clBlack;
  if (r > g + 96 && r > b + 96) return kRed;
  if (b > r + 96 && b > g + 96) return kBlue;
  return kNoColor;
}

// Pixels of a page painted at 10 pixels to the millimetre.
class PaintedPage {
 public:
  PaintedPage(PangoTextMetrics& fonts, const Page& page, bool snapToPixels)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize)) {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, 10, 10);
    CairoPainter painter(fonts, {}, {254, snapToPixels});
    painter.Paint(cr, page);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }
  ~PaintedPage() { cairo_surface_destroy(surface_); }
  PaintedPage(const PaintedPage&) = delete;
  PaintedPage& operator=(const PaintedPage&) = delete;

  uint32_t Pixel(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
  }
  // Pixels in the box of millimetres that are not white.
  int Inked(PageRect mm) const {
    int n = 0;
    ForEach(mm, [&](uint32_t p) { n += p != kWhitePixel; });
    return n;
  }
  // Whether a pixel in the box is clearly of the colour: red, blue or black.
  bool Shows(PageRect mm, TColor color) const {
    bool found = false;
    ForEach(mm, [&](uint32_t p) { found |= ColorOf(p) == color; });
    return found;
  }

 private:
  template <typename F>
  void ForEach(PageRect mm, F&& f) const {
    for (int y = static_cast<int>(mm.Y * 10); y < static_cast<int>((mm.Y + mm.H) * 10); ++y)
      for (int x = static_cast<int>(mm.X * 10); x < static_cast<int>((mm.X + mm.W) * 10); ++x)
        f(Pixel(x, y));
  }

  static constexpr int kSize = 600;
  cairo_surface_t* surface_;
};

class PaintTextRunTest : public ::testing::TestWithParam<bool> {
 protected:
  PangoTextMetrics fonts_;
};

// A shape after lines covers them; lines after it are drawn over it.
TEST_P(PaintTextRunTest, LinesAreDrawnInTheirPlaceAmongTheOtherItems) {
  Page page;
  page.WidthMM = page.LengthMM = 60;
  const PageRect field{0, 0, 60, 60};
  page.Items.push_back(MakeText("Cubierto", 5, 10, field));
  page.Items.push_back(MakeText("Cubierto", 5, 20, field));
  RectItem cover;
  cover.Rect = {2, 2, 50, 20};
  cover.Pen.Style = psClear;
  page.Items.push_back(cover);
  page.Items.push_back(MakeText("Encima", 5, 15, field));
  PaintedPage painted(fonts_, page, GetParam());
  EXPECT_EQ(painted.Inked({2, 2, 50, 9}), 0) << "a held-back line drawn after the cover";
  EXPECT_EQ(painted.Inked({2, 16, 50, 6}), 0);
  EXPECT_GT(painted.Inked({5, 11, 30, 4}), 0);
}

TEST_P(PaintTextRunTest, LinesKeepTheirColours) {
  Page page;
  page.WidthMM = page.LengthMM = 60;
  const PageRect field{0, 0, 60, 60};
  const TColor colors[] = {kRed, kRed, kBlue, clBlack, kRed};
  for (int i = 0; i < 5; ++i) {
    TextItem line = MakeText("MMMM", 5, 10 + 10.0 * i, field);
    line.Color = colors[i];
    page.Items.push_back(line);
  }
  PaintedPage painted(fonts_, page, GetParam());
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const PageRect box{5, 3 + 10.0 * i, 20, 7};
    EXPECT_TRUE(painted.Shows(box, colors[i]));
    for (TColor other : colors)
      if (other != colors[i]) {
        EXPECT_FALSE(painted.Shows(box, other));
      }
  }
}

// A line wider than its field is cut at the field's edge; one inside it is whole.
TEST_P(PaintTextRunTest, OnlyTheInkInsideItsFieldIsShown) {
  Page page;
  page.WidthMM = page.LengthMM = 60;
  page.Items.push_back(MakeText("MMMMMMMM", 5, 10, {5, 5, 10, 7}));
  page.Items.push_back(MakeText("Mj", 5, 30, {5, 26, 20, 3}));  // the j's tail below
  page.Items.push_back(MakeText("MM", 5, 50, {5, 45, 20, 8}));
  PaintedPage painted(fonts_, page, GetParam());
  EXPECT_GT(painted.Inked({14, 5, 1, 7}), 0);
  EXPECT_EQ(painted.Inked({15, 0, 45, 20}), 0);
  EXPECT_EQ(painted.Inked({0, 29, 60, 5}), 0);
  EXPECT_GT(painted.Inked({5, 26, 20, 3}), 0);
  const double mm = fonts_.Width({"Arial", 10, 0}, "MM");
  EXPECT_GT(painted.Inked({5 + mm - 0.5, 45, 0.5, 8}), 0);
}

INSTANTIATE_TEST_SUITE_P(VectorAndRaster, PaintTextRunTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "SnappedToPixels" : "Unsnapped";
                         });

}  // namespace
}  // namespace kolvex
