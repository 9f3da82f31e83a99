// The cut warnings against the pixels GDI draws on Windows: its metrics lay
// the text out, its painter draws it, at 600 dpi.
#include <gtest/gtest.h>

#include <string>

#include "GdiTestTools.h"
#include "TextCutTable.h"
#include "platform/win32/GdiTextMetrics.h"

namespace kolvex::testing {
namespace {

class GdiTextCutPixelsTest : public ::testing::TestWithParam<const char*> {
 protected:
  Loss Judge(const Page& field, const Page& whole, const PageRect& box) {
    const Pixels a = Draw(field, kCutDpi, metrics_), b = Draw(whole, kCutDpi, metrics_);
    return PixelsLost(
        b.Width(), b.Height(), [&a](int x, int y) { return a.At(x, y); },
        [&b](int x, int y) { return b.At(x, y); }, box);
  }

  GdiTextMetrics metrics_;
  TextCutTable table_{metrics_, [this](const Page& field, const Page& whole, const PageRect& box) {
                        return Judge(field, whole, box);
                      }};
};

TEST_P(GdiTextCutPixelsTest, DownTheWarningIsGivenExactlyWhenPixelsAreLost) {
  table_.Down(GetParam());
}

TEST_P(GdiTextCutPixelsTest, AcrossTheWarningIsGivenExactlyWhenPixelsAreLost) {
  table_.Across(GetParam(), metrics_);
}

TEST_P(GdiTextCutPixelsTest, OverhangsPastTheAdvance) { table_.Overhangs(GetParam(), metrics_); }

TEST_P(GdiTextCutPixelsTest, BothWays) { table_.Both(GetParam()); }

// Faces every Wine prefix here has, from fontconfig.
INSTANTIATE_TEST_SUITE_P(Fonts, GdiTextCutPixelsTest,
                         ::testing::Values("Liberation Sans", "Liberation Serif", "Liberation Mono",
                                           "DejaVu Sans"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, ' ');
                           return name;
                         });

}  // namespace
}  // namespace kolvex::testing
