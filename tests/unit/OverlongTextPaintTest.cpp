// A listing whose amounts are wider than their narrow fields on 4 mm rows
// (tests/fixtures/overlong/importes.def), laid out with real fonts and drawn by
// the painters of this system: no ink outside a field's box, none in a box
// below the lines that fit it, and every word of a value whole. The pictures
// are kept in test-output/overlong/, beside the one the earlier line
// breaking drew (words broken, the tops of a second line over the next row).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "HtmlExportTestTools.h"
#include "PaintTestTools.h"
#include "PictureFixtures.h"
#include "engine/Layout.h"
#include "engine/Units.h"
#include "model/RepDef.h"
#include "parser/RepParser.h"
#include "platform/posix/FontFileTextMetrics.h"
#include "platform/posix/FontconfigPdfPlatform.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PdfExport.h"
#include "platform/posix/PngExport.h"
#include "render/HtmlExport.h"
#include "render/PdfDocument.h"

namespace kolvex::testing {
namespace {

const std::string kFixtures = std::string(KOLVEX_SOURCE_DIR) + "/tests/fixtures/overlong/";
const std::filesystem::path kPictures =
    std::filesystem::path(KOLVEX_SOURCE_DIR) / "test-output" / "overlong";
constexpr double kDpi = 300;
constexpr double kPixelsPerMM = kDpi / kMMPerInch;

// The data file's BAND|FIELD|VALUE lines given to the report as a host does.
void Fill(TQRep& report, const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t a = line.find('|'), b = line.find('|', a + 1);
    ASSERT_NE(b, std::string::npos) << line;
    const int band = report.IndiceBanda(line.substr(0, a));
    const int item = report.IndiceItem(band, line.substr(a + 1, b - a - 1).c_str());
    ASSERT_GE(item, 0) << line;
    report.AlmaceneItem(band, item, line.substr(b + 1).c_str());
  }
}

// A field's box, and how deep the ink of the lowest line that fits it whole
// may reach (the first line's, in a box lower than a line).
struct FieldBox {
  PageRect Box;
  double InkBottom = 0;
};

std::vector<FieldBox> BoxesOf(const Page& page, TextMetrics& metrics) {
  std::map<std::tuple<double, double, double, double>, FieldBox> boxes;
  for (const PageItem& item : page.Items) {
    const auto* text = std::get_if<TextItem>(&item);
    if (!text) continue;
    const FontMetrics font = metrics.Metrics(text->Font);
    const double fitting = std::max(1.0, std::floor((text->Clip.H + 1e-6) / font.LineHeightMM));
    FieldBox& box = boxes[{text->Clip.X, text->Clip.Y, text->Clip.W, text->Clip.H}];
    box.Box = text->Clip;
    box.InkBottom =
        text->Clip.Y + (fitting - 1) * font.LineHeightMM + font.AscentMM + font.DescentMM;
  }
  std::vector<FieldBox> out;
  for (auto& [key, box] : boxes) out.push_back(box);
  return out;
}

// Where the picture shows ink that no line of a field may have drawn: outside
// every box, or in a box below its lowest line. A pixel of anti-aliasing is
// allowed at the sides and below, none above: a line's ink never reaches its
// box's top, and the row above ends right there. Empty when there is none.
std::string StrayInk(const PngImage& png, double pixelsPerMM, const Page& page,
                     const std::vector<FieldBox>& boxes) {
  const double pixel = 1 / pixelsPerMM;
  const int width = std::min(png.Width(), static_cast<int>(page.WidthMM * pixelsPerMM));
  const int height = std::min(png.Height(), static_cast<int>(page.LengthMM * pixelsPerMM));
  int stray = 0;
  std::string first;
  // The outermost pixels may show what lies around the paper (a browser's grey).
  for (int y = 1; y + 1 < height; ++y)
    for (int x = 1; x + 1 < width; ++x) {
      const uint32_t p = png.Pixel(x, y);
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) >= 3 * 230) continue;
      const double mmX = (x + 0.5) * pixel, mmY = (y + 0.5) * pixel;
      const bool allowed = std::any_of(boxes.begin(), boxes.end(), [&](const FieldBox& f) {
        const double bottom = std::min(f.Box.Y + f.Box.H, f.InkBottom);
        return mmX > f.Box.X - pixel && mmX < f.Box.X + f.Box.W + pixel && mmY > f.Box.Y &&
               mmY < bottom + pixel;
      });
      if (allowed) continue;
      if (stray++ == 0) {
        char at[64];
        std::snprintf(at, sizeof at, "(%.2f mm, %.2f mm)", mmX, mmY);
        first = at;
      }
    }
  return stray ? std::to_string(stray) + " pixels of ink, the first at " + first : "";
}

// The words of a PDF's text, in the order pdftotext reads them.
std::vector<std::string> WordsOf(const std::string& pdf) {
  std::istringstream text(RunCommand("pdftotext -raw '" + pdf + "' -"));
  std::vector<std::string> words;
  for (std::string word; text >> word;) words.push_back(word);
  return words;
}

void ExpectWholeWords(const std::vector<std::string>& words) {
  auto count = [&](const std::string& w) { return std::count(words.begin(), words.end(), w); };
  EXPECT_EQ(count("1000"), 1);
  EXPECT_EQ(count("123.456,78"), 4);  // price, amount, note and total
  EXPECT_EQ(count("EUR"), 1);
  // Neither pieces of a broken word nor lines below a field's height.
  for (const char* absent : {"100", "123.456,7", "123.456,", "78", "0", "cabeza", "incluidos"})
    EXPECT_EQ(count(absent), 0) << absent;
}

// The document laid out with the metrics, as its outputs lay it out.
std::vector<Page> Lay(TextMetrics& metrics) {
  TQRep report;
  LeaDefinicion(report, kFixtures + "importes.def");
  Fill(report, kFixtures + "importes.data");
  report.InstaleEventos();
  report.NuevoRegistro();
  report.DetalleActual = report.SigBandaDetalle(-1);
  std::vector<Page> pages;
  LayOutReport(report, metrics, [&pages](Page&& page) { pages.push_back(std::move(page)); });
  EXPECT_EQ(pages.size(), 1u);
  return pages;
}

// The PDF's first page at the test's resolution, beside it.
std::string Rasterised(const std::string& pdf) {
  const std::string base = pdf + "-raster";
  RunCommand("pdftoppm -r " + std::to_string(static_cast<int>(kDpi)) + " -singlefile -png '" + pdf +
             "' '" + base + "'");
  return base + ".png";
}

// What one output of the document shows: its page as a picture (PNG pixels,
// a PDF rasterised by poppler, HTML as Chromium draws it) at a resolution,
// and for a PDF the file whose words pdftotext reads.
struct Output {
  std::string Picture;
  double PixelsPerMM = kPixelsPerMM;
  std::string Pdf;  // empty when the output holds no text to extract
};

using Writer = Output (*)(std::vector<Page>& pages, PangoTextMetrics& fonts,
                          const std::filesystem::path& dir);

struct OutputCase {
  const char* Name;
  Writer Write;
  bool NeedsChromium = false;
  const char* Kept = nullptr;  // the picture's name in test-output/overlong/
  // A picture of the fixtures kept beside it: what the earlier line breaking drew.
  const char* Before = nullptr;
};

void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.Name; }

const OutputCase kOutputs[] = {
    {"CairoPng",
     [](std::vector<Page>& pages, PangoTextMetrics& fonts, const std::filesystem::path& dir) {
       const std::string png = dir / "importes.png";
       EXPECT_EQ(ExportPng(PageList(pages), {}, fonts, png, kDpi), 1);
       return Output{png, kPixelsPerMM, ""};
     }},
    // At the default resolution too, kept to be looked at.
    {"CairoPngAtTheDefaultResolution",
     [](std::vector<Page>& pages, PangoTextMetrics& fonts, const std::filesystem::path& dir) {
       const std::string png = dir / "shown.png";
       EXPECT_EQ(ExportPng(PageList(pages), {}, fonts, png), 1);
       return Output{png, kDefaultPngDpi / kMMPerInch, ""};
     },
     false, "cairo-after.png", "cairo-before.png"},
    {"Pdf",
     [](std::vector<Page>& pages, PangoTextMetrics& fonts, const std::filesystem::path& dir) {
       const std::string pdf = dir / "importes.pdf";
       EXPECT_EQ(ExportPdf(PageList(pages), {}, fonts, pdf, ""), 1);
       return Output{Rasterised(pdf), kPixelsPerMM, pdf};
     }},
    {"PortablePdfWriter",
     [](std::vector<Page>& pages, PangoTextMetrics& fonts, const std::filesystem::path& dir) {
       const std::string pdf = dir / "importes.pdf";
       FontFileTextMetrics files(fonts);
       FontconfigPdfPlatform platform(files);
       EXPECT_EQ(WritePdfDocument(PageList(pages), {}, platform, pdf, ""), 1);
       return Output{Rasterised(pdf), kPixelsPerMM, pdf};
     }},
    {"HtmlAsChromiumDrawsIt",
     [](std::vector<Page>& pages, PangoTextMetrics&, const std::filesystem::path& dir) {
       // On paper wider and longer than Chromium's smallest window, which would
       // otherwise centre the page in more room than the screenshot shows.
       pages[0].WidthMM = 140;
       pages[0].LengthMM = 100;
       const std::string html = dir / "importes.html", shot = dir / "shot.png";
       EXPECT_EQ(ExportHtml(PageList(pages), {}, html), 1);
       // Two screen pixels to the CSS pixel: 192 dpi.
       RunChromium(
           html, dir / "profile",
           "--force-device-scale-factor=2 --window-size=" +
               std::to_string(static_cast<int>(std::ceil(pages[0].WidthMM / kMMPerPixel))) + "," +
               std::to_string(static_cast<int>(std::ceil(pages[0].LengthMM / kMMPerPixel))) +
               " --screenshot='" + shot + "'");
       return Output{shot, 2 / kMMPerPixel, ""};
     },
     true, "html-after.png"},
};

class OverlongTextPaintTest : public ::testing::TestWithParam<OutputCase> {
 protected:
  TempDir dir_;
  PangoTextMetrics fonts_;
};

// No ink outside the boxes or below their lines, and in a PDF every word whole.
TEST_P(OverlongTextPaintTest, ShowsOnlyWhatFitsTheBoxesAndWholeWords) {
  const OutputCase& c = GetParam();
  if (c.NeedsChromium && !OnPath("chromium")) GTEST_SKIP() << "chromium is not installed";
  std::vector<Page> pages = Lay(fonts_);
  ASSERT_EQ(pages.size(), 1u);
  const Output output = c.Write(pages, fonts_, dir_.Path());
  if (!output.Pdf.empty()) ExpectWholeWords(WordsOf(output.Pdf));
  const PngImage image(output.Picture);
  ASSERT_TRUE(image.Ok()) << "no picture of the page: " << output.Picture;
  EXPECT_EQ(StrayInk(image, output.PixelsPerMM, pages[0], BoxesOf(pages[0], fonts_)), "");
  if (c.Kept) {
    std::filesystem::create_directories(kPictures);
    std::filesystem::copy_file(output.Picture, kPictures / c.Kept,
                               std::filesystem::copy_options::overwrite_existing);
  }
  if (c.Before)
    std::filesystem::copy_file(kFixtures + c.Before, kPictures / c.Before,
                               std::filesystem::copy_options::overwrite_existing);
}

INSTANTIATE_TEST_SUITE_P(Outputs, OverlongTextPaintTest, ::testing::ValuesIn(kOutputs),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kolvex::testing
