#pragma once
// Whether a text is told as cut, against what its field's box takes from it,
// for any system's fonts and painter: each value is laid out with the
// system's metrics, drawn at 600 dpi once as laid and once with nothing
// clipping it, and the two pictures compared. The warning is given when
// pixels are lost, and only then, within the one dot the layout allows: a
// case whose loss lies inside that dot (faint pixels along the edge) may go
// either way and is left unjudged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "engine/Controls.h"
#include "engine/Font.h"
#include "engine/Page.h"
#include "engine/TextLayout.h"
#include "engine/Units.h"

namespace kolvex::testing {

constexpr double kCutDpi = 600;

enum class Loss { kNone, kWithinADot, kPixels };

// A page's pixels as 0xRRGGBB.
using PixelAt = std::function<uint32_t(int x, int y)>;

// A pixel more than one dot outside the box that the box takes at least
// half of is lost; so little that no pixel anywhere changes visibly is none.
inline Loss PixelsLost(int width, int height, const PixelAt& field, const PixelAt& whole,
                       const PageRect& box) {
  constexpr double kPixelsPerMM = kCutDpi / kMMPerInch;
  const double left = box.X * kPixelsPerMM - 1, right = (box.X + box.W) * kPixelsPerMM + 1;
  const double top = box.Y * kPixelsPerMM - 1, bottom = (box.Y + box.H) * kPixelsPerMM + 1;
  const auto sum = [](uint32_t rgb) {
    return static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF));
  };
  int most = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int lost = sum(field(x, y)) - sum(whole(x, y));
      most = std::max(most, lost);
      const bool beyondADot = x + 1 <= left || x >= right || y + 1 <= top || y >= bottom;
      if (beyondADot && lost >= 3 * 128) return Loss::kPixels;
    }
  }
  return most <= 3 * 8 ? Loss::kNone : Loss::kWithinADot;
}

struct CutField {
  double W, H;
  TAlignment Alignment;
};

// Lays values in one field and asks `judge` what the box took from the page
// drawn (the page as laid, the same lines unclipped, and the field's box).
class TextCutTable {
 public:
  using Judge = std::function<Loss(const Page& field, const Page& whole, const PageRect& box)>;

  TextCutTable(TextMetrics& metrics, Judge judge) : layout_(metrics), judge_(std::move(judge)) {
    label_.WordWrap = false;  // one line, the same one in both pictures
    layout_.SetOutputDot(kMMPerInch / kCutDpi);
  }

  void Check(const TFont& font, const std::string& text, const CutField& field) {
    label_.Alignment = field.Alignment;
    label_.Size = TQRSize{0, 0, field.W, field.H};
    Page page;
    page.WidthMM = kPageW;
    page.LengthMM = kPageH;
    const PageRect box{kFieldX, kFieldY, field.W, field.H};
    layout_.Lay(label_, font, text, DeferredValue::None, box, field.H, page.Items);
    const bool warned = layout_.Cut();
    Page whole = page;
    for (PageItem& item : whole.Items) std::get<TextItem>(item).Clip = {0, 0, kPageW, kPageH};
    const Loss loss = judge_(page, whole, box);
    if (loss == Loss::kWithinADot) return;
    EXPECT_EQ(warned, loss == Loss::kPixels)
        << font.Name << " " << font.Size << " pt, style " << int(font.Style) << ", \"" << text
        << "\" in " << field.W << " x " << field.H << " mm, alignment "
        << static_cast<int>(field.Alignment) << ": "
        << (loss == Loss::kPixels ? "pixels lost" : "nothing lost");
  }

  // Down: fields of a common receipt's heights, lower and higher than the font's box.
  void Down(const std::string& family) {
    for (const int size : {8, 10, 12}) {
      const TFont font{family, size, clBlack, 0};
      for (const double height : {2.6, 3.0, 3.4, 4.0, 4.6, 5.2})
        for (const char* text : kTexts) Check(font, text, CutField{36, height, taLeftJustify});
    }
  }

  // Across: fields a little and much narrower than the line's advance, and
  // as wide as it, for each alignment.
  void Across(const std::string& family, TextMetrics& metrics) {
    for (const int size : {8, 10, 12}) {
      const TFont font{family, size, clBlack, 0};
      for (const char* text : kTexts) {
        const double advance = metrics.Width(PageFontOf(font), text);
        for (const TAlignment alignment : {taLeftJustify, taRightJustify, taCenter})
          for (const double narrower : {0.0, 0.05, 0.3, 1.0})
            Check(font, text, CutField{advance - narrower, 10, alignment});
      }
    }
  }

  // Italic amounts and words whose glyphs overhang their advances, in fields
  // exactly as wide as the line.
  void Overhangs(const std::string& family, TextMetrics& metrics) {
    for (const uint8_t style : {uint8_t(0), uint8_t(fsItalic), uint8_t(fsBold | fsItalic)}) {
      const TFont font{family, 10, clBlack, style};
      for (const char* text : {"7", "TOTAL 1250", "fff", "jefe", "Wolf"}) {
        const double advance = metrics.Width(PageFontOf(font), text);
        for (const TAlignment alignment : {taLeftJustify, taRightJustify, taCenter})
          Check(font, text, CutField{advance, 10, alignment});
      }
    }
  }

  // Both ways at once, and a short line in a low field.
  void Both(const std::string& family) {
    const TFont font{family, 10, clBlack, 0};
    for (const char* text : {"gjpqy", "TOTAL 1250"})
      Check(font, text, CutField{5, 3, taRightJustify});
    Check(font, "Pan", CutField{20, 3.4, taRightJustify});
  }

  static constexpr double kPageW = 45, kPageH = 16;

 private:
  static constexpr double kFieldX = 4, kFieldY = 4;
  static constexpr const char* kTexts[] = {"Pan",
                                           "TOTAL 1250",
                                           "gjpqy",
                                           "\xC3\x81\xC3\x89\xC3\x8D",
                                           "\xC3\x91"
                                           "and\xC3\xBA",
                                           "1.234,56"};

  TQRLabel label_{nullptr};
  TextLayout layout_;
  Judge judge_;
};

}  // namespace kolvex::testing

// The table's tests for a fixture with `table_` and `metrics_`, one
// instantiation per face every machine here has.
#define KOLVEX_TEXT_CUT_PIXEL_TESTS(Fixture)                                                      \
  TEST_P(Fixture, DownTheWarningIsGivenExactlyWhenPixelsAreLost) { table_.Down(GetParam()); }     \
  TEST_P(Fixture, AcrossTheWarningIsGivenExactlyWhenPixelsAreLost) {                              \
    table_.Across(GetParam(), metrics_);                                                          \
  }                                                                                               \
  TEST_P(Fixture, OverhangsPastTheAdvance) { table_.Overhangs(GetParam(), metrics_); }            \
  TEST_P(Fixture, BothWays) { table_.Both(GetParam()); }                                          \
  INSTANTIATE_TEST_SUITE_P(                                                                       \
      Fonts, Fixture,                                                                             \
      ::testing::Values("Liberation Sans", "Liberation Serif", "Liberation Mono", "DejaVu Sans"), \
      [](const auto& info) {                                                                      \
        std::string name = info.param;                                                            \
        std::erase(name, ' ');                                                                    \
        return name;                                                                              \
      })
