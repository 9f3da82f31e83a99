/*
 * Exports pages built by hand to PDF and reads the result back with the command-line tools
 * pdfinfo, pdftotext and pdffonts, so the checks rest on what another reader sees. Layout
 * positions are in millimetres while the tools report points, so expected values go through
 * kPtPerMM. Text positions come from FindWord, which picks one word's box out of the pdftotext
 * -bbox output, and expected widths from the same PangoTextMetrics object that is handed to the
 * export.
 */
#include <gtest/gtest.h>

#include "PaintTestTools.h"
#include "PictureFixtures.h"
#include "engine/KolvexError.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PdfExport.h"

namespace kolvex {
namespace {

using testing::MakeText;
using testing::RunCommand;

constexpr double kPtPerMM = 72 / 25.4;

struct WordBox {
  double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
  bool Found = false;
};

// The box pdftotext gives the word on the page, in points from the top left.
WordBox FindWord(const std::string& bbox, int pageNo, const std::string& word) {
  std::size_t page = 0;
  // Each step looks for the next page tag after the last one, so the loop ends at the tag of page
  // pageNo, counted from 1.
  for (int i = 0; i < pageNo; ++i) page = bbox.find("<page ", page + 1);
  std::size_t end = bbox.find("</page>", page);
  // The bracket before and the tag after make this a match on the whole word: 2 is not found
  // inside 12. A match past the end of the page belongs to a later one and counts as not found.
  std::size_t at = bbox.find(">" + word + "</word>", page);
  if (page == std::string::npos || at == std::string::npos || at > end) return {};
  std::size_t start = bbox.rfind("<word ", at);
  std::vector<double> box = testing::NumbersIn(bbox.substr(start, at - start));
  if (box.size() != 4) return {};
  return {box[0], box[1], box[2], box[3], true};
}

class PaintPdfTest : public ::testing::Test {
 protected:
  std::string Export(const std::vector<Page>& pages, DocumentTotals totals = {}) {
    std::string path = dir_ / "out.pdf";
    EXPECT_EQ(ExportPdf(PageList(pages), totals, fonts_, path, "Factura ñ"),
              static_cast<int>(pages.size()));
    return path;
  }

  testing::TempDir dir_;
  PangoTextMetrics fonts_;
};

TEST_F(PaintPdfTest, OnePdfPageOfTheExactSizePerPage) {
  std::vector<Page> pages(3);
  pages[0].WidthMM = 80;
  pages[0].LengthMM = 200;
  pages[2].WidthMM = 297;
  pages[2].LengthMM = 210;
  std::string info = RunCommand("pdfinfo -f 1 -l 3 " + Export(pages));
  EXPECT_EQ(testing::NumbersIn(testing::LineStartingWith(info, "Pages:")), std::vector<double>{3})
      << info;
  EXPECT_NE(testing::LineStartingWith(info, "Title:").find("Factura ñ"), std::string::npos) << info;
  for (int i = 0; i < 3; ++i) {
    std::vector<double> size = testing::NumbersIn(
        testing::LineStartingWith(info, "Page    " + std::to_string(i + 1) + " size:"));
    // The first number on the line is the page's own, so width and height are at indexes 1 and 2.
    // pdfinfo may add a paper name such as A4, hence at least three numbers.
    ASSERT_GE(size.size(), 3u) << info;
    EXPECT_NEAR(size[1], pages[i].WidthMM * kPtPerMM, 0.01);
    EXPECT_NEAR(size[2], pages[i].LengthMM * kPtPerMM, 0.01);
  }
}

TEST_F(PaintPdfTest, TextIsSelectableWhereTheLayoutPutIt) {
  Page first, second;
  PageRect wide{0, 0, 210, 297};
  first.Items.push_back(MakeText("Cliente", 20, 30, wide));
  first.Items.push_back(MakeText("Negrita", 120, 80, wide, {"Times New Roman", 14, fsBold}));
  TextItem total = MakeText("Lineas: ", 20, 50, wide);
  total.Deferred = DeferredValue::DetailCount;
  first.Items.push_back(total);
  // Right-aligned once the total is appended.
  TextItem pages = MakeText("Paginas: ", 0, 60, {100, 55, 50, 8});
  pages.Deferred = DeferredValue::PageCount;
  pages.Align = taRightJustify;
  first.Items.push_back(pages);
  second.Items.push_back(MakeText("Segunda", 30, 40, wide));
  std::string path = Export({first, second}, {7, 2});
  std::string bbox = RunCommand("pdftotext -bbox " + path + " -");

  struct Expected {
    int Page;
    const char* Word;
    double XMM, BaselineMM;
    PageFont Font;
  };
  const Expected expected[] = {
      {1, "Cliente", 20, 30, {"Arial", 10, 0}},
      {1, "Negrita", 120, 80, {"Times New Roman", 14, fsBold}},
      {1, "Lineas:", 20, 50, {"Arial", 10, 0}},
      {2, "Segunda", 30, 40, {"Arial", 10, 0}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.Word);
    WordBox box = FindWord(bbox, e.Page, e.Word);
    ASSERT_TRUE(box.Found) << bbox;
    EXPECT_NEAR(box.XMin, e.XMM * kPtPerMM, 0.3);
    EXPECT_NEAR(box.XMax - box.XMin, fonts_.Width(e.Font, e.Word) * kPtPerMM, 0.3);
    double baseline = e.BaselineMM * kPtPerMM;
    EXPECT_LT(box.YMin, baseline);
    EXPECT_GT(box.YMax, baseline);
    // At 10 points the box may reach less than 3.5 points below the baseline.
    EXPECT_LT(box.YMax - baseline, e.Font.SizePt * 0.35);
  }
  WordBox seven = FindWord(bbox, 1, "7");
  ASSERT_TRUE(seven.Found) << bbox;
  WordBox lineas = FindWord(bbox, 1, "Lineas:");
  EXPECT_NEAR(seven.XMin, lineas.XMin + fonts_.Width({"Arial", 10, 0}, "Lineas: ") * kPtPerMM, 0.3);
  WordBox two = FindWord(bbox, 1, "2");
  ASSERT_TRUE(two.Found) << bbox;
  // The field starts at 100 mm and is 50 mm wide, so the 2 has to end at 150 mm: the alignment
  // must take in the appended digit.
  EXPECT_NEAR(two.XMax, 150 * kPtPerMM, 0.3);
}

TEST_F(PaintPdfTest, UnknownTotalsAppendNothing) {
  Page page;
  TextItem total = MakeText("Lineas: ", 20, 50, {0, 0, 210, 297});
  total.Deferred = DeferredValue::DetailCount;
  page.Items.push_back(total);
  std::string text = RunCommand("pdftotext " + Export({page}) + " -");
  EXPECT_NE(text.find("Lineas:"), std::string::npos);
  // The label holds no digit or minus sign, so one found here would come from an unknown total
  // being printed, as 0 or -1 would be.
  EXPECT_EQ(text.find_first_of("0123456789-"), std::string::npos) << text;
}

TEST_F(PaintPdfTest, FontsAreEmbedded) {
  Page page;
  page.Items.push_back(MakeText("Arial", 20, 30, {0, 0, 210, 297}));
  page.Items.push_back(MakeText("Courier", 20, 40, {0, 0, 210, 297}, {"Courier New", 10, 0}));
  std::string fonts = RunCommand("pdffonts " + Export({page}));
  for (const char* name : {"LiberationSans", "LiberationMono"}) {
    // A subset font's name carries a prefix of six letters and a plus sign, so the search is not
    // tied to the start of a line.
    std::size_t at = fonts.find(name);
    ASSERT_NE(at, std::string::npos) << fonts;
    std::string line = fonts.substr(at, fonts.find('\n', at) - at);
    // The columns after the encoding: embedded, subset.
    EXPECT_NE(line.find(" yes yes "), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace kolvex
