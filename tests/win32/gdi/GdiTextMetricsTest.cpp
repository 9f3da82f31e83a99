// Text measured through GDI as the layout measures it on Windows: what the
// line breaks and every painter's spacing rest on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "GdiTestTools.h"
#include "engine/Font.h"
#include "platform/win32/GdiTextMetrics.h"
#include "platform/win32/WideText.h"

namespace kolvex {
namespace {

using testing::Sans;

constexpr double kMMPerReference = kMMPerInch / GdiTextMetrics::kReferenceDpi;

struct Text {
  const char* What;
  const char* Utf8;
};
// Latin text goes through the cache of single advances; text with other
// units (the euro, Greek, a tab, a picture outside the BMP) is measured whole.
constexpr Text kTexts[] = {
    {"latin", "Factura 0001 a nombre de Ana"},
    {"accents", "Año próximo: ñandú, pingüino"},
    {"euro and greek", "Total 12,50 € Ωμέγα"},
    {"a tab inside", "Uno\tdos"},
    {"beyond the BMP", "Cliente \xF0\x9F\x98\x80 feliz"},
};

TEST(GdiTextMetricsTest, EveryUnitAdvancesAndTheAdvancesAddUpToTheWidth) {
  GdiTextMetrics metrics;
  for (const Text& text : kTexts) {
    SCOPED_TRACE(text.What);
    const std::wstring wide = WideFromUtf8(text.Utf8);
    std::vector<int> advances;
    metrics.Advances(Sans(), wide, advances);
    ASSERT_EQ(advances.size(), wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
      // The second half of a surrogate pair may carry the pair's whole advance or none.
      if (IS_LOW_SURROGATE(wide[i])) {
        EXPECT_GE(advances[i], 0) << i;
        continue;
      }
      if (wide[i] == L'\t') continue;
      EXPECT_GT(advances[i], 0) << "unit " << i;
    }
    const double sum = std::accumulate(advances.begin(), advances.end(), 0.0);
    EXPECT_NEAR(metrics.Width(Sans(), text.Utf8), sum * kMMPerReference, 1e-9);
    EXPECT_GT(metrics.Width(Sans(), text.Utf8), 10.0);
  }
}

TEST(GdiTextMetricsTest, TheSameTextMeasuresTheSameEveryTimeAndInEveryInstance) {
  GdiTextMetrics first, second;
  for (const Text& text : kTexts) {
    SCOPED_TRACE(text.What);
    const double width = first.Width(Sans(), text.Utf8);
    // Other fonts measured between must not disturb the cache.
    first.Width(Sans(14, fsBold), text.Utf8);
    first.Width({"Liberation Mono", 10, 0}, text.Utf8);
    // 32-bit x87 code may keep one side in a wider register: a few units
    // in the last place, never a different advance.
    EXPECT_DOUBLE_EQ(first.Width(Sans(), text.Utf8), width);
    EXPECT_DOUBLE_EQ(second.Width(Sans(), text.Utf8), width);
  }
}

// A Latin line measured by cached single advances spaces its characters
// exactly as GDI measures the line whole: painters rely on one sum.
TEST(GdiTextMetricsTest, CachedAdvancesAreThoseOfTheWholeLine) {
  GdiTextMetrics metrics;
  for (const PageFont& font :
       {Sans(), Sans(9, fsBold | fsItalic), PageFont{"Liberation Serif", 13, 0},
        PageFont{"Liberation Mono", 8, 0}}) {
    SCOPED_TRACE(font.Family + " " + std::to_string(font.SizePt));
    const std::wstring latin = L"Importe total: 1.234,56 (IVA incl.)";
    std::vector<int> cached, whole;
    metrics.Advances(font, latin, cached);
    // The euro sends the same characters through the whole-line measure.
    metrics.Advances(font, latin + L"\u20AC", whole);
    ASSERT_EQ(whole.size(), cached.size() + 1);
    for (std::size_t i = 0; i < cached.size(); ++i)
      EXPECT_EQ(cached[i], whole[i]) << "unit " << i << " '" << static_cast<char>(latin[i]) << "'";
  }
}

TEST(GdiTextMetricsTest, StylesAndSizesChangeWidthsAsTheyShould) {
  GdiTextMetrics metrics;
  const char* text = "Resumen de ventas del dia";
  const double regular = metrics.Width(Sans(10), text);
  EXPECT_GT(metrics.Width(Sans(10, fsBold), text), regular * 1.03) << "bold is wider";
  EXPECT_NEAR(metrics.Width(Sans(20), text), 2 * regular, 0.02 * regular) << "twice the size";
  // Underline and strike-out draw lines; they move no character.
  EXPECT_EQ(metrics.Width(Sans(10, fsUnderline | fsStrikeOut), text), regular);
  // In a monospaced face every character takes the same room.
  const PageFont mono{"Liberation Mono", 10, 0};
  EXPECT_NEAR(metrics.Width(mono, "iiiiiiiiii"), metrics.Width(mono, "WWWWWWWWWW"), 1e-9);
  EXPECT_LT(metrics.Width(Sans(10), "iiiiiiiiii"), metrics.Width(Sans(10), "WWWWWWWWWW") / 2);
}

TEST(GdiTextMetricsTest, FontMetricsGrowWithTheSize) {
  GdiTextMetrics metrics;
  const FontMetrics ten = metrics.Metrics(Sans(10));
  EXPECT_GT(ten.AscentMM, 0);
  EXPECT_GT(ten.DescentMM, 0);
  EXPECT_DOUBLE_EQ(ten.LineHeightMM, ten.AscentMM + ten.DescentMM);
  // A 10-point face is 3.53 mm to the em; its cell is a little more.
  EXPECT_GT(ten.LineHeightMM, 3.53);
  EXPECT_LT(ten.LineHeightMM, 3.53 * 1.3);
  const FontMetrics twenty = metrics.Metrics(Sans(20));
  EXPECT_NEAR(twenty.LineHeightMM, 2 * ten.LineHeightMM, 0.05);
  const FontMetrics again = metrics.Metrics(Sans(10));
  EXPECT_EQ(again.AscentMM, ten.AscentMM);
  EXPECT_EQ(again.DescentMM, ten.DescentMM);
}

// A family the system lacks, and sizes no face has, still measure: the
// mapper's fallback face and the nearest sensible size, never a failure.
TEST(GdiTextMetricsTest, MissingFacesAndImpossibleSizesStillMeasure) {
  GdiTextMetrics metrics;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const PageFont fonts[] = {
      {"Kolvex Sin Tal Fuente", 10, 0}, {"", 10, 0},
      {std::string(100, 'X'), 10, 0},  // longer than a face name may be
      {"Liberation Sans", 0, 0},        {"Liberation Sans", -12, 0},
      {"Liberation Sans", nan, 0},      {"Liberation Sans", 1e9, 0},
  };
  for (const PageFont& font : fonts) {
    SCOPED_TRACE(font.Family.substr(0, 30) + " " + std::to_string(font.SizePt));
    const double width = metrics.Width(font, "Texto");
    EXPECT_TRUE(std::isfinite(width));
    EXPECT_GT(width, 0);
    EXPECT_DOUBLE_EQ(metrics.Width(font, "Texto"), width);
    // Measured again and again, the font is made once: a size that equals
    // nothing, itself included, must not make a new one at every call.
    const unsigned long objects = testing::LiveGdiObjects();
    for (int i = 0; i < 50; ++i) metrics.Width(font, "Texto");
    EXPECT_EQ(testing::LiveGdiObjects(), objects);
    const FontMetrics m = metrics.Metrics(font);
    EXPECT_GT(m.LineHeightMM, 0);
    EXPECT_TRUE(std::isfinite(m.LineHeightMM));
  }
  EXPECT_EQ(metrics.Width(Sans(), ""), 0);
  // Broken UTF-8 is measured as the replacement characters it shows.
  EXPECT_GT(metrics.Width(Sans(), "a\xC3\x28z\xFF"), metrics.Width(Sans(), "az"));
}

TEST(GdiTextMetricsTest, LogFontsAskForTheEmHeightAndTheStyle) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    PageFont Font;
    double PixelsPerMM;
    LONG Height;  // negative: the em, not the cell
    LONG Weight;
    bool Italic, Underline, StrikeOut;
  };
  const Case cases[] = {
      {Sans(10), 1440 / 25.4, -200, FW_NORMAL, false, false, false},
      {Sans(10, fsBold), 300 / 25.4, -42, FW_BOLD, false, false, false},
      {Sans(72, fsItalic | fsUnderline), 96 / 25.4, -96, FW_NORMAL, true, true, false},
      {Sans(12, fsStrikeOut), 203 / 25.4, -34, FW_NORMAL, false, false, true},
      {Sans(0.01), 96 / 25.4, -1, FW_NORMAL, false, false, false},     // one point at least
      {Sans(nan), 1440 / 25.4, -200, FW_NORMAL, false, false, false},  // as ten points
      {Sans(5000), 96 / 25.4, -1333, FW_NORMAL, false, false, false},  // a thousand points at most
      {Sans(10), 0.001, -1, FW_NORMAL, false, false, false},           // a pixel at least
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Font.SizePt) + " pt at " + std::to_string(c.PixelsPerMM));
    const LOGFONTW log = GdiTextMetrics::LogFontFor(c.Font, c.PixelsPerMM);
    EXPECT_EQ(log.lfHeight, c.Height);
    EXPECT_EQ(log.lfWeight, c.Weight);
    EXPECT_EQ(log.lfItalic != 0, c.Italic);
    EXPECT_EQ(log.lfUnderline != 0, c.Underline);
    EXPECT_EQ(log.lfStrikeOut != 0, c.StrikeOut);
    EXPECT_STREQ(log.lfFaceName, L"Liberation Sans");
  }
  // A face name is cut to what LOGFONT holds, and stays terminated.
  const LOGFONTW longName = GdiTextMetrics::LogFontFor({std::string(60, 'N'), 10, 0}, 10);
  EXPECT_EQ(std::wstring(longName.lfFaceName), std::wstring(LF_FACESIZE - 1, L'N'));
  const LOGFONTW accented = GdiTextMetrics::LogFontFor({"Tipografía Ñ", 10, 0}, 10);
  EXPECT_STREQ(accented.lfFaceName, L"Tipograf\u00EDa \u00D1");
}

}  // namespace
}  // namespace kolvex
