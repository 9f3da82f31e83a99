// Whether a text is told as cut, against what its field's box takes from it:
// each value is laid out with the fonts of an export, drawn at 600 dpi once
// as laid and once with nothing clipping it, and the two pictures compared.
// The warning is given when pixels are lost, and only then, within the one
// dot the layout allows: a case whose loss lies inside that dot (faint
// pixels along the edge) may go either way and is left unjudged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PaintTestTools.h"
#include "ReportFixture.h"
#include "TempDir.h"
#include "engine/PageSource.h"
#include "engine/TextLayout.h"
#include "engine/Units.h"
#include "platform/posix/FontFileTextMetrics.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PngExport.h"

namespace kolvex::testing {
namespace {

constexpr double kDpi = 600;
constexpr double kPixelsPerMM = kDpi / kMMPerInch;
constexpr double kPageW = 45, kPageH = 16;
constexpr double kFieldX = 4, kFieldY = 4;

enum class Loss { kNone, kWithinADot, kPixels };

const char* Named(Loss loss) {
  return loss == Loss::kNone ? "nothing lost" : loss == Loss::kPixels ? "pixels lost" : "a dot";
}

struct Field {
  double W, H;
  TAlignment Alignment;
};

class TextCutPixelsTest : public ::testing::TestWithParam<const char*> {
 protected:
  TextCutPixelsTest()
      : band_(AddBand(report_, rbTitle, "B")), label_(AddField<TQRLabel>(report_, band_)) {
    label_.WordWrap = false;  // one line, the same one in both pictures
    layout_.SetOutputDot(kMMPerInch / kDpi);
  }

  // Lays the text and tells whether the layout warned, and what drawing it lost.
  bool Warned(const TFont& font, const std::string& text, const Field& field, Loss& loss) {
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
    loss = Lost(Render(page, "field.png"), Render(whole, "whole.png"), box);
    return warned;
  }

  PngImage Render(const Page& page, const std::string& name) {
    const std::string path = dir_ / name;
    EXPECT_EQ(ExportPng(PageList({page}), {}, fonts_, path, kDpi), 1);
    return PngImage(path);
  }

  // A pixel more than one dot outside the box that the box takes at least
  // half of is lost; so little that no pixel anywhere changes visibly is none.
  static Loss Lost(const PngImage& field, const PngImage& whole, const PageRect& box) {
    const double left = box.X * kPixelsPerMM - 1, right = (box.X + box.W) * kPixelsPerMM + 1;
    const double top = box.Y * kPixelsPerMM - 1, bottom = (box.Y + box.H) * kPixelsPerMM + 1;
    int most = 0;
    for (int y = 0; y < whole.Height(); ++y) {
      for (int x = 0; x < whole.Width(); ++x) {
        const int lost = Sum(field.Pixel(x, y)) - Sum(whole.Pixel(x, y));
        most = std::max(most, lost);
        const bool beyondADot = x + 1 <= left || x >= right || y + 1 <= top || y >= bottom;
        if (beyondADot && lost >= 3 * 128) return Loss::kPixels;
      }
    }
    return most <= 3 * 8 ? Loss::kNone : Loss::kWithinADot;
  }
  static int Sum(uint32_t rgb) {
    return static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF));
  }

  void Check(const TFont& font, const std::string& text, const Field& field) {
    Loss loss;
    const bool warned = Warned(font, text, field, loss);
    if (loss == Loss::kWithinADot) return;
    EXPECT_EQ(warned, loss == Loss::kPixels)
        << font.Name << " " << font.Size << " pt, \"" << text << "\" in " << field.W << " x "
        << field.H << " mm, alignment " << static_cast<int>(field.Alignment) << ": " << Named(loss);
  }

  TQRep report_;
  TQRBand& band_;
  TQRLabel& label_;
  PangoTextMetrics fonts_;
  FontFileTextMetrics metrics_{fonts_};
  TextLayout layout_{metrics_};
  TempDir dir_;
};

const char* const kTexts[] = {"Pan",
                              "TOTAL 1250",
                              "gjpqy",
                              "\xC3\x81\xC3\x89\xC3\x8D",
                              "\xC3\x91"
                              "and\xC3\xBA",
                              "1.234,56"};

// Down: fields of a common receipt's heights, lower and higher than the font's box.
TEST_P(TextCutPixelsTest, DownTheWarningIsGivenExactlyWhenPixelsAreLost) {
  for (const int size : {8, 10, 12}) {
    const TFont font{GetParam(), size, clBlack, 0};
    for (const double height : {2.6, 3.0, 3.4, 4.0, 4.6, 5.2})
      for (const char* text : kTexts) Check(font, text, Field{36, height, taLeftJustify});
  }
}

// Across: fields a little and much narrower than the line's advance, and as
// wide as it, for each alignment.
TEST_P(TextCutPixelsTest, AcrossTheWarningIsGivenExactlyWhenPixelsAreLost) {
  for (const int size : {8, 10, 12}) {
    const TFont font{GetParam(), size, clBlack, 0};
    const PageFont measured = PageFontOf(font);
    for (const char* text : kTexts) {
      const double advance = metrics_.Width(measured, text);
      for (const TAlignment alignment : {taLeftJustify, taRightJustify, taCenter})
        for (const double narrower : {0.0, 0.05, 0.3, 1.0})
          Check(font, text, Field{advance - narrower, 10, alignment});
    }
  }
}

// Both: what does not fit either way is told, a short line that fits is not.
TEST_P(TextCutPixelsTest, BothWays) {
  const TFont font{GetParam(), 10, clBlack, 0};
  for (const char* text : {"gjpqy", "TOTAL 1250"}) Check(font, text, Field{5, 3, taRightJustify});
  Check(font, "Pan", Field{20, 3.4, taRightJustify});
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextCutPixelsTest,
                         ::testing::Values("Liberation Sans", "Liberation Serif", "Liberation Mono",
                                           "DejaVu Sans"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, ' ');
                           return name;
                         });

}  // namespace
}  // namespace kolvex::testing
