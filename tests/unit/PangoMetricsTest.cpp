#include <gtest/gtest.h>

#include <string>

#include "platform/posix/PangoTextMetrics.h"

namespace kolvex {
namespace {

PageFont Font(const char* family, double sizePt = 10, uint8_t style = 0) {
  return {family, sizePt, style};
}

struct FamilyCase {
  const char* Asked;
  const char* Resolved;
};

class PangoFamilyTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(PangoFamilyTest, WindowsFamiliesResolveToTheirMetricCompatibleFonts) {
  PangoTextMetrics metrics;
  EXPECT_EQ(metrics.ResolvedFamily(Font(GetParam().Asked)), GetParam().Resolved);
}

INSTANTIATE_TEST_SUITE_P(Families, PangoFamilyTest,
                         ::testing::Values(FamilyCase{"Arial", "Liberation Sans"},
                                           FamilyCase{"Courier New", "Liberation Mono"},
                                           FamilyCase{"Times New Roman", "Liberation Serif"}));

TEST(PangoMetricsTest, WidthsAddUpAndScaleWithTheSize) {
  PangoTextMetrics metrics;
  double m = metrics.Width(Font("Arial"), "M");
  // Arial's M advances 1706/2048 of an em.
  EXPECT_NEAR(m, 1706.0 / 2048 * 10 * 25.4 / 72, 0.002);
  EXPECT_NEAR(metrics.Width(Font("Arial"), "MMMM"), 4 * m, 1e-9);
  EXPECT_NEAR(metrics.Width(Font("Arial", 20), "M"), 2 * m, 1e-3);
  // No kerning: the pair measures as its letters, as GDI draws it.
  EXPECT_NEAR(metrics.Width(Font("Arial"), "AV"),
              metrics.Width(Font("Arial"), "A") + metrics.Width(Font("Arial"), "V"), 1e-9);
  EXPECT_GT(metrics.Width(Font("Arial", 10, fsBold), "Total"),
            metrics.Width(Font("Arial"), "Total"));
  EXPECT_EQ(metrics.Width(Font("Arial"), ""), 0);
}

// Latin text is measured by adding cached advances; it must agree with the
// layout that the painter shows, or text would not land where it was placed.
TEST(PangoMetricsTest, WidthAgreesWithTheLayoutThatIsDrawn) {
  PangoTextMetrics metrics;
  const std::string texts[] = {
      "Hola mundo 12.50",
      "Año, pingüino, ÇÀÉÎÕÜ ß ø",  // two-byte UTF-8
      "Ωmega € 100",                // beyond the cached range
      "tab\there",
      std::string("bad \xC3 byte"),  // not UTF-8
  };
  for (const PageFont& font : {Font("Arial"), Font("Courier New", 9, fsItalic)}) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(text);
      double width = metrics.Width(font, text);
      EXPECT_NEAR(width, metrics.DrawnWidth(font, text), 1e-9);
      EXPECT_GT(width, 0);
    }
  }
}

TEST(PangoMetricsTest, LineMetricsAreThoseOfTheFont) {
  PangoTextMetrics metrics;
  FontMetrics arial = metrics.Metrics(Font("Arial"));
  // Arial: ascent 1854, descent 434 of 2048 units to the em.
  EXPECT_NEAR(arial.AscentMM, 1854.0 / 2048 * 10 * 25.4 / 72, 0.01);
  EXPECT_NEAR(arial.DescentMM, 434.0 / 2048 * 10 * 25.4 / 72, 0.01);
  EXPECT_DOUBLE_EQ(arial.LineHeightMM, arial.AscentMM + arial.DescentMM);
  FontMetrics large = metrics.Metrics(Font("Arial", 20));
  EXPECT_NEAR(large.LineHeightMM, 2 * arial.LineHeightMM, 0.01);
}

TEST(PangoMetricsTest, MissingFontAndOddSizesStillMeasure) {
  PangoTextMetrics metrics;
  for (const PageFont& font : {Font("No Such Font Kolvex"), Font(""), Font("Arial", 0),
                               Font("Arial", -5), Font("Arial", 1e9)}) {
    SCOPED_TRACE(font.Family + " " + std::to_string(font.SizePt));
    EXPECT_FALSE(metrics.ResolvedFamily(font).empty());
    EXPECT_GT(metrics.Width(font, "Hola"), 0);
    EXPECT_GT(metrics.Metrics(font).LineHeightMM, 0);
  }
}

}  // namespace
}  // namespace kolvex
