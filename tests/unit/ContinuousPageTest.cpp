/*
 * Checks how reports are split into pages and how long a page becomes. On a roll the paper has no
 * length of its own, so the expected page is the sum of margins and printed bands, whatever the
 * number of lines. On paper of fixed length the lines spread over several pages, and the total
 * page count is filled in from the totals after the run.
 */
#include <gtest/gtest.h>

#include "LayoutFixture.h"

namespace kolvex::testing {
namespace {

// An 80 mm roll: custom paper of length 0.
class Roll : public ::testing::Test {
 protected:
  // Margins and bands other than LINE add up to 5 + 10 + 6 + 8 + 6 + 3 = 38 mm; each record adds 5
  // mm.
  Roll() : laid(80, 0) {
    laid.report.Page.TopMargin = 5;
    laid.report.Page.BottomMargin = 3;
    laid.Text(laid.Band(rbPageHeader, "HEAD", 10), "SHOP");
    laid.Text(laid.Band(rbTitle, "TITLE", 6), "TITLE");
    laid.Text(laid.Band(rbDetail, "LINE", 5), "");
    TQRBand& summary = laid.Band(rbSummary, "TOTAL", 8);
    // A roll has no bottom to move to, so the summary is expected right after the last line,
    // without a gap.
    summary.AlignToBottom = true;
    laid.Text(summary, "TOTAL");
    laid.Text(laid.Band(rbPageFooter, "FOOT", 6), "BYE");
  }
  LaidReport laid;
};

TEST_F(Roll, OnePageExactlyAsLongAsWhatItPrints) {
  for (int lines : {3, 3000}) {
    // The expected length holds only if no records of the previous round are left.
    laid.report.LimpieDatos();
    laid.Records(2, lines);
    const auto& pages = laid.Run();
    ASSERT_EQ(pages.size(), 1u) << lines;
    // Three lines give 38 + 15 = 53 mm, with the footer at 44; 3000 lines give 15038 mm.
    EXPECT_DOUBLE_EQ(pages[0].LengthMM, 5 + 10 + 6 + 5.0 * lines + 8 + 6 + 3) << lines;
    EXPECT_DOUBLE_EQ(pages[0].WidthMM, 80);
    const auto texts = TextLines(pages[0]);
    EXPECT_EQ(texts.front(), "SHOP");
    EXPECT_EQ(texts.back(), "BYE");
    EXPECT_EQ(texts[texts.size() - 2], "TOTAL");
    EXPECT_EQ(laid.totals.PageCount, 1);
    // The footer sits at the end, right below the summary.
    EXPECT_DOUBLE_EQ(FindText(pages[0], "BYE")->Clip.Y, 5 + 10 + 6 + 5.0 * lines + 8);
  }
}

TEST_F(Roll, ForcedPageBreaksDoNothing) {
  // Band 2 is LINE, counted from 0 in the order the constructor adds them, so a break would be
  // asked for at each record.
  laid.report.Bands()[2]->ForceNewPage = true;
  laid.Records(2, 4);
  EXPECT_EQ(laid.Run().size(), 1u);
}

TEST_F(Roll, EmptyDocumentIsHeaderTitleSummaryAndFooter) {
  const auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_DOUBLE_EQ(pages[0].LengthMM, 5 + 10 + 6 + 8 + 6 + 3);
}

TEST(PageCount, TotalPagesIsDeferredToTheEnd) {
  LaidReport laid(100, 30);
  TQRBand& footer = laid.Band(rbPageFooter, "FOOT", 5);
  laid.SysData(footer, qrsPageNumber, "Pagina ");
  laid.SysData(footer, qrsPageCount, " de ").Size.Left = 50;
  laid.Text(laid.Band(rbDetail, "LINE", 5), "");
  // Twelve lines fill pages of 5, 5 and 2, hence three pages.
  laid.Records(1, 12);  // 5 lines a page
  const auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(laid.totals.PageCount, 3);
  for (const Page& page : pages) {
    const TextItem* total = FindText(page, " de ");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->Deferred, DeferredValue::PageCount);
    // The total is unknown while the first page is laid out, so the item carries a mark and the
    // number comes from the finished totals, the same 3 on each page.
    EXPECT_EQ(DeferredText(total->Deferred, laid.totals), "3");
  }
  EXPECT_NE(FindText(pages[2], "Pagina 3"), nullptr);
}

}  // namespace
}  // namespace kolvex::testing
