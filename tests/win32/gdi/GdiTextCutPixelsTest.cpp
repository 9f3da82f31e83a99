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

// Faces every Wine prefix here has, from fontconfig.
KOLVEX_TEXT_CUT_PIXEL_TESTS(GdiTextCutPixelsTest);

}  // namespace
}  // namespace kolvex::testing
