// The portable PDF writer (the Windows build's), read back with qpdf and
// poppler's tools, with faces from the Liberation files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FontFilePdfPlatform.h"
#include "PaintTestTools.h"
#include "engine/KolvexError.h"
#include "engine/TextMetrics.h"
#include "engine/Units.h"
#include "render/PdfDocument.h"
#include "render/PdfPlatform.h"
#include "render/TrueTypeFont.h"

namespace kolvex {
namespace {

using testing::FilePlatform;
using testing::FontFile;
using testing::MakeText;
using testing::ReadBytes;
using testing::RunCommand;
using testing::Squeezed;

// Each test gets a directory named after itself and a platform of its own, so flags set on
// platform_ in one test (NoFaces, AdvanceScale, RegularFacesOnly) do not reach the next.
class PdfDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test runs with
    // dir_ still empty.
    if (FontFile("Liberation Sans").empty()) GTEST_SKIP() << "Liberation fonts are missing";
    dir_ = ::testing::TempDir() + "pdfdoc-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files left by an earlier run would otherwise satisfy a reader after a failed write, and
    // would break the check in FailuresLeaveNoFile that the directory is empty.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
  FilePlatform platform_;
};

// Bytes holds a single colour, three bytes for 8 x 8 pixels, and not the contents of a bitmap
// file.
std::shared_ptr<TPicture> SolidBitmap(uint8_t r, uint8_t g, uint8_t b) {
  auto picture = std::make_shared<TPicture>();
  picture->Format = PictureFormat::Bitmap;
  picture->Bytes = {r, g, b};
  picture->Width = picture->Height = 8;
  return picture;
}

// ImageMagick writes the file. Width and Height are set by hand and must match its -size argument,
// 16x8.
std::shared_ptr<TPicture> JpegFile(const std::string& path) {
  RunCommand("convert -size 16x8 xc:'#00c000' '" + path + "' 2>&1");
  auto picture = std::make_shared<TPicture>();
  picture->Format = PictureFormat::Jpeg;
  picture->Bytes = ReadBytes(path);
  picture->Width = 16;
  picture->Height = 8;
  return picture;
}

// An invoice page and a receipt page that share a logo.
std::vector<Page> TwoPages(const std::shared_ptr<TPicture>& logo,
                           const std::shared_ptr<TPicture>& photo) {
  // The size stays at Page's default, which the first test expects to be A4: 210 mm * 72 / 25.4 =
  // 595.276 points wide.
  Page a4;
  a4.Items.push_back(MakeText("Café con leche", 20, 30, {20, 25, 80, 8}));
  // Characters that mean something in markup must come back from the PDF exactly as they are here,
  // not decoded or dropped.
  a4.Items.push_back(MakeText("<script>&amp;", 20, 40, {20, 35, 80, 8}));
  TextItem total = MakeText("Página ", 150, 30, {120, 25, 60, 8});
  // The page count is appended when the document is written, so the line's width is not known
  // before then. With two pages it reads "Página 2".
  total.Deferred = DeferredValue::PageCount;
  total.Align = taRightJustify;
  a4.Items.push_back(total);
  TextItem bold = MakeText("Total", 20, 50, {20, 45, 80, 8}, {"Arial", 12, fsBold | fsUnderline});
  a4.Items.push_back(bold);
  a4.Items.push_back(MakeText("Courier 2.35", 20, 60, {20, 55, 80, 8}, {"Courier New", 9, 0}));
  a4.Items.push_back(LineItem{20, 70, 180, 70, {psDash, 0.3, 0x000000}});
  a4.Items.push_back(RectItem{{20, 80, 30, 20}, {psSolid, 0.5, 0x000000}, true, 0x0000FF});
  a4.Items.push_back(EllipseItem{{60, 80, 30, 20}, {psInsideFrame, 1, 0xFF0000}, false, clWhite});
  a4.Items.push_back(BarsItem{{{100, 80, 0.5, 15}, {101, 80, 1, 15}}, clBlack, {}, {}});
  a4.Items.push_back(ImageItem{{140, 80, 20, 20}, {140, 80, 20, 20}, logo});
  a4.Items.push_back(ImageItem{{20, 110, 40, 20}, {20, 110, 40, 20}, photo});
  Page roll;
  // 80 x 200 mm gives 226.772 x 566.929 points, so the two pages of one document differ in size.
  roll.WidthMM = 80;
  roll.LengthMM = 200;
  roll.Items.push_back(MakeText("Gracias por su compra", 3, 20, {3, 15, 70, 6}));
  roll.Items.push_back(ImageItem{{3, 30, 20, 20}, {3, 30, 20, 20}, logo});
  return {a4, roll};
}

TEST_F(PdfDocumentTest, WritesAValidDocumentThatReadersShowAndSearch) {
  auto logo = SolidBitmap(255, 0, 0);
  const std::vector<Page> pages = TwoPages(logo, JpegFile(Path("photo.jpg")));
  // The second total is the page count, the one that completes the deferred line.
  const DocumentTotals totals{-1, 2};
  ASSERT_EQ(WritePdfDocument(PageList(pages), totals, platform_, Path("doc.pdf"), "Factura ñ 7"),
            2);
  const std::string pdf = Path("doc.pdf");

  EXPECT_NE(
      RunCommand("qpdf --check '" + pdf + "' 2>&1").find("No syntax or stream encoding errors"),
      std::string::npos);
  // pdfinfo pads its columns with spaces; the expected strings have single ones, so the output is
  // squeezed before the search.
  const std::string info = Squeezed(RunCommand("pdfinfo -f 1 -l 2 '" + pdf + "' 2>&1"));
  for (const char* expected :
       {"Pages: 2", "Title: Factura ñ 7", "Page 1 size: 595.276 x 841.89 pts",
        "Page 2 size: 226.772 x 566.929 pts"})
    EXPECT_NE(info.find(expected), std::string::npos) << expected << " in\n" << info;

  const std::string text = RunCommand("pdftotext -enc UTF-8 '" + pdf + "' - 2>&1");
  for (const char* expected : {"Café con leche", "<script>&amp;", "Página 2", "Total",
                               "Courier 2.35", "Gracias por su compra"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;

  const std::string fonts = RunCommand("pdffonts '" + pdf + "' 2>&1");
  // An embedded subset's name carries a tag and a plus sign before the face's name. The space that
  // ends "+LiberationSans " keeps the bold face from passing for the regular one.
  for (const char* face : {"+LiberationSans ", "+LiberationSans-Bold", "+LiberationMono "})
    EXPECT_NE(fonts.find(face), std::string::npos) << fonts;
  // pdffonts prints yes or no for embedded, subset and Unicode map, so a "no" in any of these
  // columns fails here.
  EXPECT_EQ(fonts.find(" no "), std::string::npos) << "every face embedded:\n" << fonts;

  // The logo on both pages is one image object; the JPEG keeps its own bytes.
  const std::string images = RunCommand("pdfimages -list '" + pdf + "' 2>&1");
  // The logo is placed twice and the photo once, yet the platform draws one picture: the logo is
  // reused and the JPEG is not decoded.
  EXPECT_EQ(platform_.drawn, 1);
  EXPECT_NE(images.find("jpeg"), std::string::npos) << images;
  EXPECT_NE(Squeezed(images).find("image 16 8 rgb 3 8 jpeg"), std::string::npos) << images;
}

// Renders the first page at 100 dpi and probes points given in millimetres, so both the colours
// and the positions of the items are checked.
TEST_F(PdfDocumentTest, PaintsWhatThePagesHoldWhereTheyHoldIt) {
  const std::vector<Page> pages = TwoPages(SolidBitmap(255, 0, 0), JpegFile(Path("photo.jpg")));
  ASSERT_EQ(WritePdfDocument(PageList(pages), {-1, 2}, platform_, Path("doc.pdf"), ""), 2);
  RunCommand("pdftoppm -r 100 -f 1 -l 1 -png '" + Path("doc.pdf") + "' '" + Path("page") + "'");
  testing::PngImage png(Path("page-1.png"));
  ASSERT_TRUE(png.Ok());
  // Millimetres to a pixel at 100 dpi, rounded down: x = 35 mm gives 35 / 25.4 * 100 = 137.8,
  // pixel 137.
  auto at = [&](double xMM, double yMM) {
    return png.Pixel(static_cast<int>(xMM / kMMPerInch * 100),
                     static_cast<int>(yMM / kMMPerInch * 100));
  };
  EXPECT_EQ(at(35, 90), 0xFF0000u) << "the rectangle filled with red (0x00BBGGRR)";
  EXPECT_EQ(at(150, 90), 0xFF0000u) << "the red logo";
  const uint32_t photo = at(40, 120);
  // JPEG is lossy, so the green 0x00C000 is accepted within a range: its 192 must stay above 150,
  // and red and blue below 40.
  EXPECT_TRUE((photo >> 16) < 40 && ((photo >> 8) & 0xFF) > 150 && (photo & 0xFF) < 40)
      << std::hex << photo;
  EXPECT_EQ(at(75, 90), 0xFFFFFFu) << "an ellipse that is not filled";
  // The 1 mm pen must cover 60 to 61 mm. An outline centred on the frame would end at 60.5 mm and
  // leave this pixel nearly white, with a high red channel; blue has none.
  EXPECT_LT(at(60.5, 90) >> 16, 0x80u) << "its blue outline inside the frame";
  bool inked = false;
  // Scans a row 1 mm above the baseline of "Café con leche" in steps of about one pixel (0.254
  // mm), since a single point could fall between strokes.
  for (double x = 20; x < 45; x += 0.25)
    inked |=
        png.Dark(static_cast<int>(x / kMMPerInch * 100), static_cast<int>(29 / kMMPerInch * 100));
  EXPECT_TRUE(inked) << "the glyphs of the subset are drawn";
}

// The left and right ends, in points, of the words poppler finds on the line
// whose top lies between the two heights (points from the top).
std::pair<double, double> LineExtent(const std::string& pdf, double top, double bottom) {
  // Starts inside out, so the first word found sets both ends. If no word lies in the band, these
  // values come back and the callers' comparisons fail.
  std::pair<double, double> extent{1e9, -1e9};
  const std::string html = RunCommand("pdftotext -bbox '" + pdf + "' - 2>&1");
  for (std::size_t at = 0; (at = html.find("<word xMin=\"", at)) != std::string::npos; ++at) {
    // Cutting at '>' leaves the word's own digits out. The four numbers are xMin, yMin, xMax and
    // yMax, so n[1] is the top, n[0] the left end and n[2] the right.
    const auto n = testing::NumbersIn(html.substr(at, html.find('>', at) - at));
    if (n.size() < 4 || n[1] < top || n[1] > bottom) continue;
    extent.first = std::min(extent.first, n[0]);
    extent.second = std::max(extent.second, n[2]);
  }
  return extent;
}

TEST_F(PdfDocumentTest, GlyphsKeepTheAdvancesTheLayoutMeasured) {
  // The layout's advances a quarter wider than the face's: the word must be as
  // wide as the layout measured, not as the face would set it.
  for (double scale : {1.0, 1.25}) {
    SCOPED_TRACE(scale);
    platform_.AdvanceScale = scale;
    Page page;
    page.Items.push_back(MakeText("WWWWiiii", 20, 30, {0, 0, 210, 297}));
    TextItem right = MakeText("Total ", 100, 50, {100, 40, 80, 10});
    right.Deferred = DeferredValue::PageCount;
    right.Align = taRightJustify;
    page.Items.push_back(right);
    const std::string pdf = Path("advances.pdf");
    WritePdfDocument(PageList({page}), {-1, 12}, platform_, pdf, "");
    // A word ends where its last glyph's own width ends.
    auto overhang = [&](std::string_view last) {
      const double measured = platform_.Width({"Arial", 10, 0}, last);
      return measured - measured / scale;
    };
    const double width = platform_.Width({"Arial", 10, 0}, "WWWWiiii");
    const auto first = LineExtent(pdf, 20 * kPointsPerMM, 30 * kPointsPerMM);
    EXPECT_NEAR(first.first, 20 * kPointsPerMM, 0.2);
    EXPECT_NEAR(first.second, (20 + width - overhang("i")) * kPointsPerMM, 0.3);
    const auto second = LineExtent(pdf, 40 * kPointsPerMM, 50 * kPointsPerMM);
    // The field's right edge is 100 + 80 = 180 mm. The count of 12 completes the line to "Total
    // 12", so the last glyph is "2".
    EXPECT_NEAR(second.second, (180 - overhang("2")) * kPointsPerMM, 0.3)
        << "the completed line right-aligned";
  }
}

TEST_F(PdfDocumentTest, FailuresLeaveNoFile) {
  const std::vector<Page> pages = TwoPages(SolidBitmap(1, 2, 3), SolidBitmap(4, 5, 6));
  EXPECT_THROW(WritePdfDocument(PageList(pages), {}, platform_, Path("missing/doc.pdf"), ""),
               KolvexError);
  EXPECT_THROW(WritePdfDocument(PageList({}), {}, platform_, Path("empty.pdf"), ""), KolvexError);
  Page huge;
  // About 28 million points, a length the writer must refuse.
  huge.LengthMM = 1e7;
  EXPECT_THROW(WritePdfDocument(PageList({huge}), {}, platform_, Path("huge.pdf"), ""),
               KolvexError);
  // Comes last because the flag stays set: a later write on this platform would fail for want of
  // faces, whatever else it was meant to test.
  platform_.NoFaces = true;
  EXPECT_THROW(WritePdfDocument(PageList(pages), {}, platform_, Path("nofont.pdf"), ""),
               KolvexError);
  EXPECT_TRUE(std::filesystem::is_empty(dir_)) << "nothing written, no temporary left";
}

TEST_F(PdfDocumentTest, ABoldTheFaceHasNotIsMadeUp) {
  // The same word in the regular face, plain and asked for in bold.
  platform_.RegularFacesOnly = true;
  // Writes the word in the given style, renders it at 200 dpi and counts the dark pixels. The
  // second call overwrites the first one's files, which have been read by then.
  auto ink = [&](uint8_t style) {
    Page page;
    page.WidthMM = 60;
    page.LengthMM = 20;
    page.Items.push_back(MakeText("Total 1234", 5, 12, {0, 0, 60, 20}, {"Arial", 14, style}));
    WritePdfDocument(PageList({page}), {}, platform_, Path("bold.pdf"), "");
    RunCommand("pdftoppm -r 200 -png '" + Path("bold.pdf") + "' '" + Path("bold") + "'");
    testing::PngImage png(Path("bold-1.png"));
    int dark = 0;
    for (int y = 0; y < png.Height(); ++y)
      for (int x = 0; x < png.Width(); ++x) dark += png.Dark(x, y);
    return dark;
  };
  const int regular = ink(0), bold = ink(fsBold);
  // A floor that makes sure text was drawn at all, so that the ratio below does not compare nearly
  // blank pages.
  EXPECT_GT(regular, 500);
  // Bold must add more than 15 percent: with 1000 dark pixels regular, over 1150.
  EXPECT_GT(bold, regular * 1.15) << regular << " dark pixels regular, " << bold << " bold";
}

// Loads the regular face's tables afresh for each test, so a test can copy and damage them without
// touching another's.
class TrueTypeFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = FontFile("Liberation Sans:regular");
    if (file_.empty()) GTEST_SKIP() << "Liberation fonts are missing";
    tables_ = TrueTypeFont::ReadFile(ReadBytes(file_));
  }
  std::string file_;
  TrueTypeFont::Tables tables_;
};

TEST_F(TrueTypeFontTest, ASubsetDrawsItsGlyphsUnderTheSameNumbers) {
  const TrueTypeFont face(tables_, "Liberation Sans");
  std::set<uint16_t> used;
  for (char32_t c : std::u32string(U"Hola €ñÅ")) used.insert(face.GlyphFor(c));
  // Glyph 0 stands for a missing character, which is also what GlyphFor returns below for a code
  // point the face does not map.
  EXPECT_EQ(used.count(0), 0u) << "every character has a glyph";
  EXPECT_EQ(face.GlyphFor(0x10FFFF), 0);
  const std::vector<uint8_t> subset = face.Subset(used);
  EXPECT_LT(subset.size(), ReadBytes(file_).size() / 4);
  // The subset is a face of its own; glyphs with outlines keep them, others are empty.
  const TrueTypeFont again(TrueTypeFont::ReadFile(subset), "subset");
  // The count stays the same because glyphs keep their numbers: dropping the unused ones from the
  // numbering would make text already written with them show other glyphs.
  EXPECT_EQ(again.GlyphCount(), face.GlyphCount());
  const auto glyf = TrueTypeFont::ReadFile(subset).at(TrueTypeFont::Tag("glyf"));
  EXPECT_GT(glyf.size(), 100u);
  for (uint16_t glyph : used) EXPECT_EQ(again.Advance(glyph), face.Advance(glyph));
  // FreeType reads it: the subset draws its text.
  const std::string path = ::testing::TempDir() + "subset.ttf";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // fc-scan opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(subset.data()),
             static_cast<std::streamsize>(subset.size()));
  EXPECT_EQ(RunCommand("fc-scan --format '%{outline}' '" + path + "' 2>&1"), "True");
}

TEST_F(TrueTypeFontTest, DamagedFacesAreRefusedNotRead) {
  const uint32_t tags[] = {TrueTypeFont::Tag("head"), TrueTypeFont::Tag("hhea"),
                           TrueTypeFont::Tag("maxp"), TrueTypeFont::Tag("hmtx"),
                           TrueTypeFont::Tag("loca"), TrueTypeFont::Tag("cmap")};
  for (uint32_t tag : tags) {
    SCOPED_TRACE(tag);
    auto missing = tables_;
    missing.erase(tag);
    EXPECT_THROW(TrueTypeFont(missing, "x"), KolvexError);
    auto cut = tables_;
    // The table is present but only four bytes long, so finding its tag is not enough: the
    // constructor has to check lengths too.
    cut[tag].resize(4);
    EXPECT_THROW(TrueTypeFont(cut, "x"), KolvexError);
  }
  // Any glyph table that lies about its outlines: the subset refuses, never reads past it.
  auto lying = tables_;
  lying[TrueTypeFont::Tag("glyf")].resize(64);
  // The constructor accepts this face, as loca itself is whole. The damage shows only when Subset
  // follows the offset of 'A' beyond the 64 bytes left.
  const TrueTypeFont face(lying, "x");
  EXPECT_THROW(face.Subset({face.GlyphFor('A')}), KolvexError);
  const std::vector<uint8_t> file = ReadBytes(file_);
  // The tables listed at the start of the file lie beyond these 200 bytes.
  EXPECT_THROW(TrueTypeFont::ReadFile(std::span(file).first(200)), KolvexError);
  // Read as a font header, these bytes claim 0x4141 = 16705 tables, far more than 64 bytes can
  // list.
  EXPECT_THROW(TrueTypeFont::ReadFile(std::vector<uint8_t>(64, 0x41)), KolvexError);
}

}  // namespace
}  // namespace kolvex
