// The HTML file as Chromium draws and prints it, against the cairo painter's
// raster of the same page.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "HtmlExportTestTools.h"
#include "engine/Units.h"
#include "platform/PictureDecoder.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PngExport.h"

namespace kolvex::testing {
namespace {

// Two screen pixels to the CSS pixel: 192 dpi, 7.56 pixels to the millimetre.
constexpr double kScale = 2;
// A CSS pixel is 1/96 inch. The browser gets its scale from --force-device-scale-factor=2 on the
// command line, so that number and kScale have to change together.
constexpr double kDpi = 96 * kScale;
constexpr double kPixelsPerMM = kDpi / kMMPerInch;
// Edges of what the two draw may differ by this much; a field misplaced by
// 2 mm is far outside it.
constexpr double kToleranceMM = 0.5;

// The box of the pixels that carry ink inside a region of the page, in mm.
struct InkBox {
  // While this is false the four edges are plain zeros and say nothing about the page.
  bool Found = false;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A pixel counts as ink when its red, green and blue add up to less than 600. White gives 765 and
// stays out; the grey fill 0x808080 gives 384 and pure red 255, so both count, as do the darker
// pixels of antialiased edges.
InkBox InkIn(const PngImage& png, const PageRect& region) {
  InkBox box;
  // Only the far edges are limited to the picture's size, so a region has to start at 0 or beyond.
  int x0 = static_cast<int>(region.X * kPixelsPerMM),
      y0 = static_cast<int>(region.Y * kPixelsPerMM);
  int x1 = std::min(png.Width(), static_cast<int>((region.X + region.W) * kPixelsPerMM));
  int y1 = std::min(png.Height(), static_cast<int>((region.Y + region.H) * kPixelsPerMM));
  // The box starts inside out, so the first inked pixel sets its four sides. "right" stays at -1
  // only when no pixel was inked.
  int left = x1, top = y1, right = -1, bottom = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      uint32_t p = png.Pixel(x, y);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) >= 3 * 200) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  if (right < 0) return box;
  // "right" and "bottom" are the last inked pixels, and their far edges lie one pixel further. Ink
  // in column 75 alone spans 75 / 7.56 = 9.92 mm to 76 / 7.56 = 10.05 mm.
  return {true, left / kPixelsPerMM, top / kPixelsPerMM, (right + 1) / kPixelsPerMM,
          (bottom + 1) / kPixelsPerMM};
}

// The "Page N size: W x H pts" lines of pdfinfo, in points.
std::vector<std::pair<double, double>> PageSizes(const std::string& info) {
  std::vector<std::pair<double, double>> sizes;
  std::istringstream lines(info);
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = line.find(" size:");
    // Both conditions are needed: "File size:" also holds the searched text, and "Pages:" also
    // starts with "Page".
    if (line.rfind("Page", 0) != 0 || at == std::string::npos) continue;
    const char* p = line.c_str() + at + 6;
    const char* end = line.c_str() + line.size();
    double width = 0, height = 0;
    while (p < end && *p == ' ') ++p;
    // from_chars tells where it stopped, so the second number is looked for from there, past the
    // spaces and the "x". A number that cannot be read stays 0, which no expected size comes near.
    p = std::from_chars(p, end, width).ptr;
    while (p < end && (*p == ' ' || *p == 'x')) ++p;
    std::from_chars(p, end, height);
    sizes.emplace_back(width, height);
  }
  return sizes;
}

class HtmlBrowserTest : public HtmlExportFixture {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so a machine without the browser
    // reports a skip and not a failure.
    if (!OnPath("chromium")) GTEST_SKIP() << "chromium is not installed";
  }

  // Runs headless Chromium on the exported file with the extra arguments.
  void Chromium(const std::string& arguments) { RunChromium(html_, dir_ / "profile", arguments); }

  // Keeps both pictures next to the build for a look when a comparison fails.
  void KeepForInspection(const std::string& shot, const std::string& reference) {
    // With an error code, a copy that fails does not throw and so cannot hide the comparison
    // failure being reported.
    std::error_code ignored;
    std::filesystem::copy_file(shot, std::string(KOLVEX_BINARY_DIR) + "/html-browser-shot.png",
                               std::filesystem::copy_options::overwrite_existing, ignored);
    std::filesystem::copy_file(reference,
                               std::string(KOLVEX_BINARY_DIR) + "/html-browser-reference.png",
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
};

// Decoding changes the picture, so it happens here, before the pointer is handed out as const.
std::shared_ptr<const TPicture> BluePicture() {
  auto picture = std::make_shared<TPicture>();
  picture->Format = PictureFormat::Bitmap;
  picture->Bytes = MakeBmp(8, 8, 0x0000FF);
  DecodePicture(*picture);
  return picture;
}

// An area may take in the ink of one item only. InkIn makes a single box of whatever it finds, so
// a neighbour's ink would widen it.
struct Region {
  const char* What;
  PageRect Area;  // holds the item with room to spare for a misplaced one
};

TEST_F(HtmlBrowserTest, ChromiumDrawsThePageWhereCairoDoes) {
  Page page;
  page.WidthMM = 100;
  page.LengthMM = 72;
  page.Items.push_back(MakeText("HAMBURGUESA", 8, 12, {8, 6, 50, 8}, {"Arial", 12, 0}));
  page.Items.push_back(MakeText("1234.50", 70, 12, {66, 6, 30, 8}, {"Courier New", 10, fsBold}));
  page.Items.push_back(
      MakeText("Total", 8, 28, {8, 21, 20, 10}, {"Times New Roman", 14, fsItalic}));
  page.Items.push_back(MakeText("SUMA", 34, 28, {34, 21, 20, 10}, {"Arial", 10, fsUnderline}));
  page.Items.push_back(MakeText("Recortado muy largo", 60, 28, {60, 22, 15, 8}));
  page.Items.push_back(RectItem{{8, 38, 30, 12}, {psSolid, 0.5, clBlack}, true, 0x808080});
  page.Items.push_back(LineItem{50, 40, 90, 40, {psSolid, 0.5, 0x0000FF}});
  page.Items.push_back(
      BarsItem{{{50, 46, 0.5, 8}, {51.5, 46, 1, 8}, {54, 46, 1.5, 8}}, clBlack, {}, {}});
  // The picture is 10 mm wide but its clip only 6, so its ink must end at 66 + 6 = 72 mm, which is
  // measured again at the end.
  page.Items.push_back(ImageItem{{66, 46, 10, 10}, {66, 46, 6, 10}, BluePicture()});
  page.Items.push_back(EllipseItem{{8, 55, 20, 10}, {psSolid, 0.3, clBlack}, false, clWhite});
  TextItem pageNo = MakeText("Pagina ", 60, 66, {60, 61, 30, 7});
  pageNo.Deferred = DeferredValue::PageCount;
  pageNo.Align = taRightJustify;
  page.Items.push_back(pageNo);
  // The detail count comes first and the page count second, so the deferred text becomes "Pagina
  // 12".
  const DocumentTotals totals{5, 12};

  ASSERT_EQ(ExportHtml(PageList({page}), totals, html_), 1);
  std::string shot = dir_ / "shot.png", reference = dir_ / "reference.png";
  // The window is sized in CSS pixels and rounded up so the page is not cut: 100 mm is 377.95 of
  // them and becomes 378, which the scale factor doubles in the screenshot.
  int width = static_cast<int>(std::ceil(page.WidthMM / kMMPerPixel));
  int height = static_cast<int>(std::ceil(page.LengthMM / kMMPerPixel));
  Chromium("--force-device-scale-factor=2 --window-size=" + std::to_string(width) + "," +
           std::to_string(height) + " --screenshot='" + shot + "'");
  PangoTextMetrics fonts;
  ASSERT_EQ(ExportPng(PageList({page}), totals, fonts, reference, kDpi), 1);
  PngImage browser(shot), cairo(reference);
  ASSERT_TRUE(browser.Ok()) << "no screenshot";
  ASSERT_TRUE(cairo.Ok());
  // Rounding may cost the screenshot one pixel. If it were much smaller, InkIn would search a
  // cut-down region and report misleading edges.
  ASSERT_GE(browser.Width(), cairo.Width() - 1);
  ASSERT_GE(browser.Height(), cairo.Height() - 1);

  const Region regions[] = {
      {"Arial text", {4, 3, 50, 12}},
      {"bold Courier text", {63, 3, 36, 12}},
      {"italic Times text", {4, 17, 27, 15}},
      {"underlined text", {32, 17, 22, 15}},
      {"text clipped to its field", {55, 17, 27, 15}},
      {"filled rectangle", {4, 34, 38, 19}},
      {"red line", {46, 36, 48, 8}},
      {"bars", {46, 44, 14, 12}},
      {"picture clipped to its field", {62, 44, 17, 14}},
      {"ellipse", {4, 53, 28, 16}},
      {"right-aligned page number", {50, 58, 46, 12}},
  };
  for (const Region& region : regions) {
    SCOPED_TRACE(region.What);
    InkBox seen = InkIn(browser, region.Area);
    // An empty box has all edges at 0, so two empty ones would compare as equal. Both sides must
    // have drawn something first.
    ASSERT_TRUE(seen.Found) << "nothing drawn";
    InkBox expected = InkIn(cairo, region.Area);
    ASSERT_TRUE(expected.Found);
    for (auto [got, want, edge] : {std::tuple{seen.Left, expected.Left, "left"},
                                   {seen.Top, expected.Top, "top"},
                                   {seen.Right, expected.Right, "right"},
                                   {seen.Bottom, expected.Bottom, "bottom"}}) {
      EXPECT_NEAR(got, want, kToleranceMM) << edge;
    }
  }
  // Baselines and clips, measured against the page itself.
  EXPECT_NEAR(InkIn(browser, {4, 3, 50, 12}).Bottom, 12, 0.25) << "Arial baseline";
  EXPECT_NEAR(InkIn(browser, {63, 3, 36, 12}).Bottom, 12, 0.25) << "Courier baseline";
  // "SUMA" has no letter that goes below its baseline at 28 mm, so ink lower than 28.3 mm can only
  // be the underline.
  EXPECT_GT(InkIn(browser, {32, 17, 22, 15}).Bottom, 28.3) << "underline";
  // The field runs from 60 to 60 + 15 = 75 mm and the text is longer, so the ink has to stop right
  // at the clip.
  EXPECT_NEAR(InkIn(browser, {55, 17, 27, 15}).Right, 75, 0.2) << "clip's right edge";
  EXPECT_NEAR(InkIn(browser, {62, 44, 17, 14}).Right, 72, 0.2) << "picture's clip";
  EXPECT_NEAR(InkIn(browser, {50, 58, 46, 12}).Right, 90, kToleranceMM) << "page number";
  // Reached when only EXPECT checks failed; a failed ASSERT has already left the test, and then no
  // pictures are kept.
  if (HasFailure()) KeepForInspection(shot, reference);
}

TEST_F(HtmlBrowserTest, PrintsOnePageOfItsOwnSizePerSection) {
  struct Sheet {
    double Width, Length;
    const char* Text;
  };
  // Wide and tall sheets alternate, so a single paper size used for the whole print would fail.
  const Sheet sheets[] = {{100, 70, "Primera"}, {80, 120, "Segunda"}, {100, 70, "Tercera"}};
  std::vector<Page> pages;
  for (const Sheet& sheet : sheets) {
    Page page;
    page.WidthMM = sheet.Width;
    page.LengthMM = sheet.Length;
    page.Items.push_back(MakeText(sheet.Text, 10, 20, {10, 10, 60, 15}));
    pages.push_back(page);
  }
  ASSERT_EQ(ExportHtml(PageList(pages), {}, html_), 3);
  std::string pdf = dir_ / "printed.pdf";
  Chromium("--no-pdf-header-footer --print-to-pdf='" + pdf + "'");
  ASSERT_TRUE(std::filesystem::exists(pdf)) << "nothing printed";

  // The range goes well past the three expected pages, so an extra blank page would be listed too
  // and upset the count.
  std::string info = RunCommand("pdfinfo -f 1 -l 99 '" + pdf + "' 2>/dev/null");
  std::vector<std::pair<double, double>> sizes = PageSizes(info);
  // Has to stop the test on a mismatch, because the loop uses the same index for the sheets.
  ASSERT_EQ(sizes.size(), std::size(sheets)) << info;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(sheets[i].Text);
    // 100 mm is 283.46 points. The tolerance of 1 point, about 0.35 mm, leaves room for the
    // browser's rounding of paper sizes.
    EXPECT_NEAR(sizes[i].first, sheets[i].Width * kPointsPerMM, 1);
    EXPECT_NEAR(sizes[i].second, sheets[i].Length * kPointsPerMM, 1);
    // pdftotext counts pages from 1. Giving the same number as first and last page ties each text
    // to its own sheet, so swapped pages fail.
    std::string n = std::to_string(i + 1);
    std::string text =
        RunCommand("pdftotext -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null");
    EXPECT_NE(text.find(sheets[i].Text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace kolvex::testing
