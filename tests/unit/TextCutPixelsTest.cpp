// The cut warnings against the pixels of the PNG, with the fonts of an export
// on Linux: the face files' metrics lay the text out, cairo draws it.
#include <gtest/gtest.h>

#include <string>

#include "PaintTestTools.h"
#include "TempDir.h"
#include "TextCutTable.h"
#include "engine/PageSource.h"
#include "platform/posix/FontFileTextMetrics.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PngExport.h"

namespace kolvex::testing {
namespace {

class TextCutPixelsTest : public ::testing::TestWithParam<const char*> {
 protected:
  Loss Judge(const Page& field, const Page& whole, const PageRect& box) {
    const PngImage a = Render(field, "field.png"), b = Render(whole, "whole.png");
    return PixelsLost(
        b.Width(), b.Height(), [&a](int x, int y) { return a.Pixel(x, y); },
        [&b](int x, int y) { return b.Pixel(x, y); }, box);
  }
  PngImage Render(const Page& page, const std::string& name) {
    const std::string path = dir_ / name;
    EXPECT_EQ(ExportPng(PageList({page}), {}, fonts_, path, kCutDpi), 1);
    return PngImage(path);
  }

  PangoTextMetrics fonts_;
  FontFileTextMetrics metrics_{fonts_};
  TempDir dir_;
  TextCutTable table_{metrics_, [this](const Page& field, const Page& whole, const PageRect& box) {
                        return Judge(field, whole, box);
                      }};
};

KOLVEX_TEXT_CUT_PIXEL_TESTS(TextCutPixelsTest);

}  // namespace
}  // namespace kolvex::testing
