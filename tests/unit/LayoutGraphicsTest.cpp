/*
 * Lays shapes and pictures into one fixed field and checks the page items that come out, in
 * millimetres. The shape tests lay through ShapeTest::Lay, then compare lines with ExpectLines or
 * take the single outline out of its variant. The placement of pictures is one test body run over
 * a table of Center and Stretch settings with the rectangle expected for each.
 */
#include <gtest/gtest.h>

#include <memory>
#include <variant>
#include <vector>

#include "ReportFixture.h"
#include "engine/LayoutGraphics.h"
#include "engine/Units.h"

namespace kolvex::testing {
namespace {

// Spans 10 to 50 across and 20 to 50 down, with its centre at (30, 35); the literal coordinates
// below come from these.
constexpr PageRect kField{10, 20, 40, 30};
// Pens are given in pixels and page items in millimetres; a pixel is 25.4 / 96 mm.
constexpr double kPx = kMMPerPixel;

struct Line {
  double x1, y1, x2, y2;
};

std::vector<Line> LinesOf(const std::vector<PageItem>& items) {
  std::vector<Line> lines;
  for (const PageItem& item : items)
    if (auto* l = std::get_if<LineItem>(&item)) lines.push_back({l->X1, l->Y1, l->X2, l->Y2});
  return lines;
}

// The order of the lines counts. Comparing the size of items as well makes an extra item of
// another kind fail. A failed ASSERT leaves this helper, not the test that called it.
void ExpectLines(const std::vector<PageItem>& items, const std::vector<Line>& expected) {
  const std::vector<Line> lines = LinesOf(items);
  ASSERT_EQ(lines.size(), expected.size());
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_DOUBLE_EQ(lines[i].x1, expected[i].x1) << i;
    EXPECT_DOUBLE_EQ(lines[i].y1, expected[i].y1) << i;
    EXPECT_DOUBLE_EQ(lines[i].x2, expected[i].x2) << i;
    EXPECT_DOUBLE_EQ(lines[i].y2, expected[i].y2) << i;
  }
}

class ShapeTest : public ::testing::Test {
 protected:
  // Sets both the type and the pen on the shared shape, so nothing of an earlier call in the same
  // test carries over.
  std::vector<PageItem> Lay(TQRShapeType type, TPen pen = TPen{}) {
    shape.Shape = type;
    shape.Pen = pen;
    std::vector<PageItem> items;
    LayShape(shape, kField, items);
    return items;
  }
  TQRep report;
  TQRShape& shape = report.Create<TQRShape>();
};

TEST_F(ShapeTest, LinesOfEachKind) {
  ExpectLines(Lay(qrsVertLine), {{30, 20, 30, 50}});
  ExpectLines(Lay(qrsHorLine), {{10, 35, 50, 35}});
  ExpectLines(Lay(qrsTopAndBottom), {{10, 20, 50, 20}, {10, 50, 50, 50}});
  ExpectLines(Lay(qrsRightAndLeft), {{10, 20, 10, 50}, {50, 20, 50, 50}});
}

TEST_F(ShapeTest, RectangleAndEllipseAreOutlinedAndFilledWhite) {
  auto rect = Lay(qrsRectangle);
  ASSERT_EQ(rect.size(), 1u);
  const RectItem& r = std::get<RectItem>(rect[0]);
  EXPECT_DOUBLE_EQ(r.Rect.X, 10);
  EXPECT_DOUBLE_EQ(r.Rect.W, 40);
  EXPECT_TRUE(r.Filled);
  EXPECT_EQ(r.Fill, clWhite);
  EXPECT_EQ(r.Pen.Style, psSolid);
  EXPECT_DOUBLE_EQ(r.Pen.WidthMM, kPx);
  EXPECT_EQ(r.Pen.Color, clBlack);

  auto ellipse = Lay(qrsCircle, TPen{psDash, 2, 0x0000FF});
  ASSERT_EQ(ellipse.size(), 1u);
  const EllipseItem& e = std::get<EllipseItem>(ellipse[0]);
  EXPECT_DOUBLE_EQ(e.Rect.H, 30);
  EXPECT_EQ(e.Pen.Style, psDash);
  EXPECT_DOUBLE_EQ(e.Pen.WidthMM, 2 * kPx);
  EXPECT_EQ(e.Pen.Color, 0x0000FFu);
  EXPECT_EQ(e.Fill, clWhite);
}

TEST_F(ShapeTest, ClearPenDrawsNoLineButStillFills) {
  EXPECT_TRUE(Lay(qrsHorLine, TPen{psClear, 1, clBlack}).empty());
  EXPECT_TRUE(Lay(qrsTopAndBottom, TPen{psClear, 1, clBlack}).empty());
  // The outline item is still needed for its white fill, and it keeps psClear so that the missing
  // edge can be told from a solid one.
  auto rect = Lay(qrsRectangle, TPen{psClear, 1, clBlack});
  ASSERT_EQ(rect.size(), 1u);
  EXPECT_EQ(std::get<RectItem>(rect[0]).Pen.Style, psClear);
  EXPECT_TRUE(std::get<RectItem>(rect[0]).Filled);
}

TEST_F(ShapeTest, InsideFramePenStaysWithinTheField) {
  // Outlines keep the style for the painter, which strokes them inside.
  auto rect = Lay(qrsRectangle, TPen{psInsideFrame, 4, clBlack});
  const RectItem& r = std::get<RectItem>(rect.at(0));
  EXPECT_EQ(r.Pen.Style, psInsideFrame);
  EXPECT_DOUBLE_EQ(r.Rect.X, 10);
  EXPECT_DOUBLE_EQ(r.Rect.W, 40);
  // Edge lines are moved inside by half the pen and drawn solid.
  const double half = 2 * kPx;
  // Half of the 4 pixel pen is 2 pixels, about 0.53 mm: the top line moves down and the bottom
  // line up by that much, so the stroke's outer side lies on the field's edge.
  auto edges = Lay(qrsTopAndBottom, TPen{psInsideFrame, 4, clBlack});
  ExpectLines(edges, {{10, 20 + half, 50, 20 + half}, {10, 50 - half, 50, 50 - half}});
  EXPECT_EQ(std::get<LineItem>(edges.at(0)).Pen.Style, psSolid);
  // The middle line is far from the edges and stays at 35.
  ExpectLines(Lay(qrsHorLine, TPen{psInsideFrame, 4, clBlack}), {{10, 35, 50, 35}});
}

TEST_F(ShapeTest, PenNarrowerThanAPixelIsOnePixel) {
  auto rect = Lay(qrsRectangle, TPen{psSolid, 0, clBlack});
  EXPECT_DOUBLE_EQ(std::get<RectItem>(rect.at(0)).Pen.WidthMM, kPx);
}

struct ImageCase {
  bool center, stretch;
  PageRect dest;
};

class ImageTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageTest, PictureIsPlacedAndClippedToTheField) {
  TQRep report;
  TQRImage& image = report.Create<TQRImage>();
  auto picture = std::make_shared<TPicture>();
  picture->Width = 96;  // one inch
  picture->Height = 48;
  image.Picture = picture;
  image.Center = GetParam().center;
  image.Stretch = GetParam().stretch;
  std::vector<PageItem> items;
  LayImage(image, kField, items);
  ASSERT_EQ(items.size(), 1u);
  const ImageItem& item = std::get<ImageItem>(items[0]);
  const PageRect& want = GetParam().dest;
  EXPECT_DOUBLE_EQ(item.Dest.X, want.X);
  EXPECT_DOUBLE_EQ(item.Dest.Y, want.Y);
  EXPECT_DOUBLE_EQ(item.Dest.W, want.W);
  EXPECT_DOUBLE_EQ(item.Dest.H, want.H);
  // The clip is the field's width whatever the size of the picture, and the item refers to the
  // same picture object as the field.
  EXPECT_DOUBLE_EQ(item.Clip.W, kField.W);
  EXPECT_EQ(item.Picture, image.Picture);
}

// At 96 x 48 pixels the picture is 25.4 x 12.7 mm. Centring puts it at 10 + 7.3 = 17.3 and 20 +
// 8.65 = 28.65. Stretch fills the field without keeping the 2:1 proportion, which leaves Center no
// effect.
INSTANTIATE_TEST_SUITE_P(
    Options, ImageTest,
    ::testing::Values(ImageCase{false, false, {10, 20, 25.4, 12.7}},
                      ImageCase{
                          true, false, {10 + (40 - 25.4) / 2, 20 + (30 - 12.7) / 2, 25.4, 12.7}},
                      ImageCase{false, true, kField}, ImageCase{true, true, kField}));

TEST(LayImage, NoPictureOrAnEmptyOneDrawsNothing) {
  TQRep report;
  TQRImage& image = report.Create<TQRImage>();
  std::vector<PageItem> items;
  LayImage(image, kField, items);
  image.Picture = std::make_shared<TPicture>();
  // Adds to the same list as the call without a picture, so the one check at the end covers both.
  LayImage(image, kField, items);
  EXPECT_TRUE(items.empty());
}

}  // namespace
}  // namespace kolvex::testing
