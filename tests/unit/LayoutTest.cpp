/*
 * Runs small reports through the layout with fixed-pitch metrics and reads the finished pages back
 * to see where each band landed. A test builds or adjusts bands and paper, stores records under a
 * band's number, which counts from zero in order of creation, and then calls Run. Texts are found
 * by their value, and since the ascent is 4 mm, a field at the top of its band has its baseline 4
 * mm below the band's top; hence the many "+ 4" terms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "LayoutFixture.h"

namespace kolvex::testing {
namespace {

using Lines = std::vector<std::string>;

// Both ends are included; a from above to gives an empty list.
Lines Numbered(const std::string& prefix, int from, int to) {
  Lines lines;
  for (int i = from; i <= to; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

Lines Concat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A 100 x 100 mm page: a page header "P<n>" (band 0), a title (1), a detail
// band (2), a page footer (3) and a summary (4), every band 10 mm high. The
// body between header and footer holds eight bands.
class PagedReport : public ::testing::Test {
 protected:
  // The order in which the bands are made fixes their numbers, and the tests store records under 2
  // for the detail. Bands that a test adds come after these and leave the numbers as they are.
  PagedReport() : laid(100, 100) {
    header = &laid.Band(rbPageHeader, "CABECERA", 10);
    laid.SysData(*header, qrsPageNumber, "P");
    title = &laid.Band(rbTitle, "TITULO", 10);
    laid.Text(*title, "T");
    detail = &laid.Band(rbDetail, "DETALLE", 10);
    laid.Text(*detail, "");
    footer = &laid.Band(rbPageFooter, "PIE", 10);
    laid.Text(*footer, "F");
    summary = &laid.Band(rbSummary, "RESUMEN", 10);
    laid.Text(*summary, "S");
  }
  // A text that is not on the page gives NaN, which equals nothing, so the comparison fails
  // instead of reading through a null pointer. A page that does not exist throws from at().
  double BaselineOf(std::size_t page, const std::string& text) {
    const TextItem* item = FindText(laid.pages.at(page), text);
    return item ? item->Baseline : std::numeric_limits<double>::quiet_NaN();
  }

  LaidReport laid;
  TQRBand *header, *title, *detail, *footer, *summary;
};

TEST_F(PagedReport, BandsThatDoNotFitMoveWholeToTheNextPage) {
  laid.Records(2, 20);
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 3u);
  // The body runs from 10 to 90. The title and seven records fill the first page, eight records
  // the second, and five records with the summary take 60 mm of the third.
  EXPECT_EQ(TextLines(pages[0]), Concat({{"P1", "T"}, Numbered("R", 1, 7), {"F"}}));
  EXPECT_EQ(TextLines(pages[1]), Concat({{"P2"}, Numbered("R", 8, 15), {"F"}}));
  EXPECT_EQ(TextLines(pages[2]), Concat({{"P3"}, Numbered("R", 16, 20), {"S", "F"}}));
  // The title is at 10 and R1 at 20, which puts R7 at 80; R8 then starts right below the next
  // page's header.
  EXPECT_DOUBLE_EQ(BaselineOf(0, "R7"), 80 + 4);
  EXPECT_DOUBLE_EQ(BaselineOf(1, "R8"), 10 + 4);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_DOUBLE_EQ(BaselineOf(p, "P" + std::to_string(p + 1)), 4);
    EXPECT_DOUBLE_EQ(BaselineOf(p, "F"), 90 + 4) << "footer of page " << p + 1;
    EXPECT_EQ(pages[p].WidthMM, 100);
    EXPECT_EQ(pages[p].LengthMM, 100);
  }
  EXPECT_EQ(laid.totals.PageCount, 3);
  EXPECT_EQ(laid.totals.DetailCount, 20);
}

TEST_F(PagedReport, MarginsBoundThePrintableArea) {
  laid.report.Page.LeftMargin = 10;
  laid.report.Page.TopMargin = 5;
  laid.report.Page.BottomMargin = 15;
  laid.Records(2, 6);
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 2u);  // body from 15 to 75: the title and five records
  EXPECT_EQ(FindText(pages[0], "P1")->X, 10);
  EXPECT_DOUBLE_EQ(BaselineOf(0, "P1"), 5 + 4);
  // The bottom margin starts at 85, so the 10 mm footer starts at 75.
  EXPECT_DOUBLE_EQ(BaselineOf(0, "F"), 75 + 4);
  EXPECT_DOUBLE_EQ(BaselineOf(1, "R6"), 15 + 4);
}

TEST_F(PagedReport, EmptyStoreStillMakesOnePageWithHeaderAndFooter) {
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(TextLines(pages[0]), (Lines{"P1", "T", "S", "F"}));
  EXPECT_EQ(laid.totals.DetailCount, 0);
}

TEST_F(PagedReport, AlignToBottomPrintsAtTheFootOfThePage) {
  summary->AlignToBottom = true;
  laid.Records(2, 2);
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 1u);
  // The body ends at 90, so a 10 mm band at its foot starts at 80, leaving a gap below R2, which
  // ends at 40.
  EXPECT_DOUBLE_EQ(BaselineOf(0, "S"), 80 + 4);

  // Not room enough: at the foot of the next page.
  laid.Records(2, 5, "X");
  // The store keeps its records from one run to the next: R1, R2 and X1 to X5 make seven, which
  // with the title fill the body. Run also clears and refills the same vector, so pages and more
  // are one object.
  auto& more = laid.Run();
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(TextLines(more[1]), (Lines{"P2", "S", "F"}));
  EXPECT_DOUBLE_EQ(BaselineOf(1, "S"), 80 + 4);
}

TEST_F(PagedReport, AlignToBottomOnADetailBandFillsThePage) {
  detail->AlignToBottom = true;
  laid.Records(2, 3);
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 4u);  // the summary comes after the third record's page
  // Each record goes to 80, the first one below the title, and fills the page to the footer, so
  // the next record has to start another page.
  for (int p = 0; p < 3; ++p) EXPECT_DOUBLE_EQ(BaselineOf(p, "R" + std::to_string(p + 1)), 80 + 4);
  EXPECT_EQ(TextLines(pages[3]), (Lines{"P4", "S", "F"}));
}

TEST_F(PagedReport, AlignToBottomKeepsRoomForTheChildBands) {
  summary->AlignToBottom = true;
  auto& child = static_cast<TQRChildBand&>(laid.Band(rbChild, "HIJA", 10));
  child.SetParentBand(summary);
  laid.Text(child, "C");
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 1u);
  // The summary and its child are placed as one block of 20 mm ending at 90. Aligning the summary
  // alone at 80 would leave the child no room.
  EXPECT_DOUBLE_EQ(BaselineOf(0, "S"), 70 + 4);
  EXPECT_DOUBLE_EQ(BaselineOf(0, "C"), 80 + 4);
}

TEST_F(PagedReport, ForceNewPageStartsAPageButNeverAnEmptyOne) {
  summary->ForceNewPage = true;
  laid.Records(2, 2);
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(TextLines(pages[1]), (Lines{"P2", "S", "F"}));

  // Without a title the first record has nothing above it to push away.
  laid.report.Bands()[1]->SetBandType(rbOverlay);  // no longer printed
  summary->ForceNewPage = false;
  detail->ForceNewPage = true;
  // Prints the two records stored above again; they are not stored a second time.
  auto& each = laid.Run();
  ASSERT_EQ(each.size(), 2u);
  EXPECT_EQ(TextLines(each[0]), (Lines{"P1", "R1", "F"}));
  EXPECT_EQ(TextLines(each[1]), (Lines{"P2", "R2", "S", "F"}));
}

TEST_F(PagedReport, ForceNewColumnWithOneColumnStartsAPage) {
  detail->ForceNewColumn = true;
  laid.Records(2, 2);
  auto& pages = laid.Run();
  // The title has already used the single column, so R1 moves to page 2 and R2 to page 3, where
  // the summary follows it.
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(TextLines(pages[0]), (Lines{"P1", "T", "F"}));
}

TEST_F(PagedReport, PageNumberOfABandThatMovesIsItsNewPages) {
  laid.SysData(*detail, qrsPageNumber, "p").Size.Left = 50;
  laid.Records(2, 8);
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 2u);
  // The title and seven records fill page 1, so R8 is moved. Its field has to read the page number
  // after the move; taken before it, the text would be "p1".
  EXPECT_EQ(TextLines(pages[1]), (Lines{"P2", "R8", "p2", "S", "F"}));
}

TEST_F(PagedReport, PageHeaderAndFooterBringTheirChildBandsToEveryPage) {
  auto& headerChild = static_cast<TQRChildBand&>(laid.Band(rbChild, "BAJOCABECERA", 5));
  headerChild.SetParentBand(header);
  laid.Text(headerChild, "h");
  auto& footerChild = static_cast<TQRChildBand&>(laid.Band(rbChild, "BAJOPIE", 5));
  footerChild.SetParentBand(footer);
  laid.Text(footerChild, "f");
  laid.Records(2, 10);
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 2u);  // the body shrinks to 70 mm: the title and six records
  // The header block now takes 0 to 15 and the footer block 85 to 100, with the footer band first
  // and its child at 95.
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_DOUBLE_EQ(BaselineOf(p, "h"), 10 + 4);
    EXPECT_DOUBLE_EQ(BaselineOf(p, "F"), 85 + 4);
    EXPECT_DOUBLE_EQ(BaselineOf(p, "f"), 95 + 4);
  }
  // The title is at 15 and R1 at 25, so R6 starts at 75 and ends exactly where the footer block
  // begins.
  EXPECT_DOUBLE_EQ(BaselineOf(0, "R6"), 75 + 4);
  EXPECT_DOUBLE_EQ(BaselineOf(1, "R7"), 15 + 4);
}

TEST_F(PagedReport, DetailNumberAndDeferredDetailCount) {
  TQRSysData& number = laid.SysData(*detail, qrsDetailNo, "#");
  number.Size.Left = 50;
  TQRSysData& total = laid.SysData(*footer, qrsDetailCount, "Total: ");
  total.Size.Left = 50;
  total.Alignment = taRightJustify;
  laid.Records(2, 9);
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(FindText(pages[0], "#7"), nullptr);
  EXPECT_NE(FindText(pages[1], "#9"), nullptr);
  // The count is not known while the first page's footer is laid. The item therefore holds just
  // the prefix, a mark for the value to come and the alignment, and DeferredText supplies the
  // number from the totals after the run.
  for (const Page& page : pages) {
    const TextItem* item = FindText(page, "Total: ");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Deferred, DeferredValue::DetailCount);
    EXPECT_EQ(item->Align, taRightJustify);
  }
  EXPECT_EQ(laid.totals.DetailCount, 9);
  EXPECT_EQ(DeferredText(DeferredValue::DetailCount, laid.totals), "9");
}

TEST_F(PagedReport, AutoStretchGrowsTheBandAndWhatFollowsMoves) {
  TQRLabel& text = static_cast<TQRLabel&>(*detail->Controls()[0]);
  text.AutoStretch = true;
  text.Size.Width = 20;  // ten characters
  // Item 0 is stored twice with no NuevoRegistro between; the second value is expected as a record
  // of its own, R2. Run closes the last record.
  laid.report.AlmaceneItem(2, 0, "aaaaaaaaaa bbbbbbbbbb cccccccccc");
  laid.report.AlmaceneItem(2, 0, "R2");
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 1u);
  // Three lines make the 5 mm field 15 mm; the 5 mm below it stay.
  EXPECT_DOUBLE_EQ(BaselineOf(0, "cccccccccc"), 20 + 4 + 10);
  // The band grows from 10 to 20 mm, from 20 to 40, so the next record starts at 40.
  EXPECT_DOUBLE_EQ(BaselineOf(0, "R2"), 40 + 4);
}

TEST_F(PagedReport, BandTallerThanAPageIsCutAtTheFooters) {
  detail->Height = 500;
  TQRShape& frame = AddField<TQRShape>(laid.report, *detail);
  frame.Size = TQRSize{0, 0, 100, 500};
  // Lies 200 mm down, below the cut at 80, so it must not appear among the page's texts.
  laid.Text(*detail, "deep", 0, 200);
  laid.Records(2, 3);
  auto& pages = laid.Run();
  // The first record does not fit below the title and starts page 2. Each cut band takes up the
  // whole body, so the next band starts another page.
  ASSERT_EQ(pages.size(), 5u);  // title, three records, summary
  for (int p = 1; p <= 3; ++p) {
    const Page& page = pages[p];
    EXPECT_EQ(TextLines(page), (Lines{"P" + std::to_string(p + 1), "R" + std::to_string(p), "F"}));
    const RectItem* rect = nullptr;
    for (const PageItem& item : page.Items)
      if (auto* r = std::get_if<RectItem>(&item)) rect = r;
    ASSERT_NE(rect, nullptr);
    EXPECT_DOUBLE_EQ(rect->Rect.Y, 10);
    // The frame is cut from 500 mm to the 80 mm of the body, so it does not run over the footer.
    EXPECT_DOUBLE_EQ(rect->Rect.H, 80);
  }
}

TEST_F(PagedReport, ACutBandShowsNoLineThatTheCutWouldHalve) {
  // Cut at 80 mm from the band's top; 5 mm lines, 4 mm to the baseline.
  detail->Height = 500;
  laid.Text(*detail, "", 0, 75);         // its line ends on the cut
  laid.Text(*detail, "", 50, 78);        // its baseline is below the cut
  laid.Text(*detail, "", 0, 66, 8, 20);  // deeper than the cut: two of its lines fit above it
  // The four values belong to one record, each stored under the number of its field in the band.
  for (auto [item, value] : {std::pair{0, "R1"}, {1, "whole"}, {2, "tops"}, {3, "uno dos tres"}})
    laid.report.AlmaceneItem(2, item, value);
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 3u);
  // The last field starts at 66 and is four characters wide, so its lines span 66 to 71, 71 to 76
  // and 76 to 81. The third has its baseline exactly on the cut at 80, yet is dropped because its
  // lower part would be lost. The line from 75 to 80 just fits.
  EXPECT_EQ(TextLines(pages[1]), (Lines{"P2", "R1", "whole", "uno", "dos", "F"}));
}

TEST_F(PagedReport, HugeValueInAStretchingFieldStaysWithinOnePage) {
  TQRLabel& text = static_cast<TQRLabel&>(*detail->Controls()[0]);
  text.AutoStretch = true;
  std::string value;
  while (value.size() < 65535) value += "palabra ";
  value.resize(65535);
  laid.report.AlmaceneItem(2, 0, value.c_str());
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 3u);  // title; the record alone, cut; summary
  // At twenty characters a line the value would need thousands of lines. The limit is the 16 lines
  // that fit in 80 mm, plus the header and footer texts.
  EXPECT_LE(TextsOf(pages[1]).size(), 2u + 80 / 5);
}

TEST(LayoutPaper, NoPrintableAreaIsAClearError) {
  struct Paper {
    double width, length, left, top, right, bottom;
  };
  // Comparisons with NaN are false, so a check such as width <= 0 alone would let this paper
  // through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A length of 0 is a roll (a continuous page); a negative one is no paper.
  for (const Paper& p : {Paper{0, 100, 0, 0, 0, 0}, Paper{100, -5, 0, 0, 0, 0},
                         Paper{-50, 100, 0, 0, 0, 0}, Paper{100, 100, 60, 0, 40, 0},
                         Paper{100, 100, 0, 50, 0, 60}, Paper{nan, 100, 0, 0, 0, 0}}) {
    LaidReport laid(p.width, p.length);
    laid.report.Page.LeftMargin = p.left;
    laid.report.Page.TopMargin = p.top;
    laid.report.Page.RightMargin = p.right;
    laid.report.Page.BottomMargin = p.bottom;
    laid.Text(laid.Band(rbTitle, "T", 10), "x");
    EXPECT_THROW(laid.Run(), KolvexError) << p.width << " x " << p.length;
    // The error has to come before the first page is handed on.
    EXPECT_TRUE(laid.pages.empty());
  }
}

TEST(LayoutPaper, BandsThatFillThePageExactlyStayOnIt) {
  LaidReport laid(100, 0.3);  // 0.1 + 0.1 + 0.1 is a little more than 0.3
  laid.Text(laid.Band(rbDetail, "D", 0.1), "", 0, 0, 10, 0.1);
  laid.Records(0, 3);
  // An exact comparison would send the third record to a second page, so the check for room has to
  // allow for rounding.
  ASSERT_EQ(laid.Run().size(), 1u);
  EXPECT_EQ(TextLines(laid.pages[0]), (Lines{"R1", "R2", "R3"}));
}

TEST(LayoutPaper, HeaderAndFooterFillingThePageStillEndEveryBand) {
  LaidReport laid(100, 20);
  laid.Text(laid.Band(rbPageHeader, "H", 15), "H");
  laid.Text(laid.Band(rbPageFooter, "F", 15), "F");
  laid.Text(laid.Band(rbDetail, "D", 10), "");
  laid.Records(2, 3);
  // Header and footer need 30 mm of a 20 mm page, so no detail band can fit. Each is still placed
  // on a page of its own; moving it on until it fitted would go on without end.
  EXPECT_EQ(laid.Run().size(), 3u);
}

// Two columns on a 100 x 100 page: header, title, detail and footer 10 mm,
// the detail's field 1 mm from its column's left.
class ColumnReport : public ::testing::Test {
 protected:
  // Each column is 50 mm wide, so the detail's field, 1 mm in, is expected at 1 or 51.
  ColumnReport() : laid(100, 100) {
    laid.report.Page.SetColumns(2);
    laid.Text(laid.Band(rbPageHeader, "H", 10), "H");
    laid.Text(laid.Band(rbTitle, "T", 10), "T");
    detail = &laid.Band(rbDetail, "D", 10);
    laid.Text(*detail, "", 1);
    laid.Text(laid.Band(rbPageFooter, "F", 10), "F");
    summary = &laid.Band(rbSummary, "S", 10);
    laid.Text(*summary, "S");
  }
  LaidReport laid;
  TQRBand* detail;
  TQRBand* summary;
};

TEST_F(ColumnReport, DetailsFlowDownOneColumnThenTheNext) {
  laid.Records(2, 20);
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 2u);
  // The title takes 10 to 20 across the page, which leaves 70 mm, or seven records, in each of the
  // two columns.
  EXPECT_EQ(TextLines(pages[0]), Concat({{"H", "T"}, Numbered("R", 1, 14), {"F"}}));
  EXPECT_EQ(FindText(pages[0], "R1")->X, 1);
  EXPECT_EQ(FindText(pages[0], "R1")->Baseline, 20 + 4);
  EXPECT_EQ(FindText(pages[0], "R8")->X, 51);
  EXPECT_EQ(FindText(pages[0], "R8")->Baseline, 20 + 4);
  EXPECT_EQ(FindText(pages[0], "R14")->Baseline, 80 + 4);
  EXPECT_EQ(FindText(pages[1], "R15")->Baseline, 10 + 4);
  EXPECT_EQ(FindText(pages[1], "R15")->X, 1);
  for (const char* whole : {"H", "T", "F"}) EXPECT_EQ(FindText(pages[0], whole)->X, 0) << whole;
  // The summary spans the page below the lowest column.
  EXPECT_EQ(FindText(pages[1], "S")->X, 0);
  // R15 to R20 fill the first column of page 2 from 10 to 70, and the summary starts there.
  EXPECT_EQ(FindText(pages[1], "S")->Baseline, 70 + 4);
}

TEST_F(ColumnReport, SummaryNeverOverlapsAColumn) {
  laid.Records(2, 10);
  auto& pages = laid.Run();
  // Seven records bring the first column down to 90, though the second ends at 50. The summary
  // spans both, so it goes below the lower end and finds no room.
  ASSERT_EQ(pages.size(), 2u);  // the first column reaches the footer
  EXPECT_EQ(FindText(pages[0], "R10")->X, 51);
  EXPECT_EQ(TextLines(pages[1]), (Lines{"H", "S", "F"}));
}

TEST_F(ColumnReport, ForceNewColumnMovesToTheNextColumn) {
  detail->ForceNewColumn = true;
  laid.Records(2, 3);
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 2u);
  // The title does not count as the column's content, so R1 stays on page 1 and opens the first
  // column. With one column, the title pushes the first record to a new page.
  EXPECT_EQ(FindText(pages[0], "R1")->X, 1);
  EXPECT_EQ(FindText(pages[0], "R2")->X, 51);
  EXPECT_EQ(FindText(pages[1], "R3")->X, 1);
}

TEST(LayoutBands, SubDetailFramesAndChildrenFollowEachOther) {
  LaidReport laid(100, 200);
  TQRBand& detail = laid.Band(rbDetail, "D", 10);
  laid.Text(detail, "");
  auto& sub = static_cast<TQRSubDetail&>(laid.Band(rbSubDetail, "S", 7));
  laid.Text(sub, "");
  TQRBand& header = laid.Band(rbTitle, "GH", 4);
  laid.Text(header, "GH");
  TQRBand& footer = laid.Band(rbTitle, "GF", 6);
  laid.Text(footer, "GF");
  // Linked to the sub-detail, these two title bands print around its records and not as titles of
  // the report.
  sub.SetHeaderBand(&header);
  sub.SetFooterBand(&footer);
  auto& child = static_cast<TQRChildBand&>(laid.Band(rbChild, "C", 3));
  laid.Text(child, "C");
  child.SetParentBand(&detail);
  // Store order is print order: one detail record, then two records of the sub-detail. Run closes
  // the last one.
  laid.report.AlmaceneItem(0, 0, "d1");
  laid.report.NuevoRegistro();
  laid.report.AlmaceneItem(1, 0, "s1");
  laid.report.NuevoRegistro();
  laid.report.AlmaceneItem(1, 0, "s2");
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 1u);
  const Lines order{"d1", "C", "GH", "s1", "s2", "GF"};
  // Running sums of the heights: 10 for the detail, 3 for its child, 4 for the group header and 7
  // for each sub-detail record. The child follows its parent although it was made last, and the
  // group header comes once, before the first sub-detail record.
  const double tops[] = {0, 10, 13, 17, 24, 31};
  ASSERT_EQ(TextLines(pages[0]), order);
  for (std::size_t i = 0; i < order.size(); ++i)
    EXPECT_DOUBLE_EQ(FindText(pages[0], order[i])->Baseline, tops[i] + 4) << order[i];
}

TEST(LayoutBands, FieldFontThenBandFontThenTheReportsAsItIsAtPrinting) {
  LaidReport laid(100, 100);
  TQRBand& plain = laid.Band(rbTitle, "A", 10);
  laid.Text(plain, "report");
  TQRBand& styled = laid.Band(rbTitle, "B", 10);
  styled.Font = TFont{"Arial", 12, clBlack, fsBold};
  laid.Text(styled, "band");
  laid.Text(styled, "field").Font = TFont{"Times New Roman", 7, 0x00FF00, fsItalic};
  // Set after the fields were made, yet the first one is expected to print in it, so a field
  // without a font must look it up at printing and not keep a copy from its creation.
  laid.report.Font = TFont{"Courier New", 9, 0x0000FF, 0};  // as SetFont does after reading
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(FindText(pages[0], "report")->Font, (PageFont{"Courier New", 9, 0}));
  EXPECT_EQ(FindText(pages[0], "report")->Color, 0x0000FFu);
  EXPECT_EQ(FindText(pages[0], "band")->Font, (PageFont{"Arial", 12, fsBold}));
  // A field's font replaces the band's as a whole: the band's bold does not join the field's
  // italic.
  EXPECT_EQ(FindText(pages[0], "field")->Font, (PageFont{"Times New Roman", 7, fsItalic}));
  EXPECT_EQ(FindText(pages[0], "field")->Color, 0x00FF00u);
}

TEST(LayoutBands, TenThousandFieldsInOneBand) {
  LaidReport laid(210, 297);
  TQRBand& band = laid.Band(rbTitle, "T", 10);
  for (int i = 0; i < 10000; ++i) laid.Text(band, "x", i * 0.02, 0, 2, 5);
  auto& pages = laid.Run();
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(TextsOf(pages[0]).size(), 10000u);
  // The last field starts at 199.98 mm, still on the 210 mm page, and comes last, so the items
  // keep the order of the fields.
  EXPECT_DOUBLE_EQ(TextsOf(pages[0]).back()->X, 9999 * 0.02);
}

TEST(LayoutBands, ThePagesComeOutAsTheyAreDone) {
  LaidReport laid(100, 30);
  laid.Text(laid.Band(rbDetail, "D", 10), "");
  laid.Records(0, 7);
  std::vector<std::size_t> detailsSeen;
  // The same opening steps as LaidReport::Run, repeated because this test needs its own page
  // callback and need-data handler.
  laid.report.InstaleEventos();
  laid.report.NuevoRegistro();
  laid.report.DetalleActual = laid.report.SigBandaDetalle(-1);
  int printed = 0;
  // Passes the request on to RepNecDatos, then counts the record if there was one; the final
  // request, which finds no more, is not counted.
  laid.report.OnNeedData = [&](TComponent& sender, bool& more) {
    laid.report.RepNecDatos(sender, more);
    if (more) ++printed;
  };
  const DocumentTotals totals = LayOutReport(laid.report, laid.metrics, [&](Page&&) {
    detailsSeen.push_back(static_cast<std::size_t>(printed));
  });
  // A page is handed on when the first record of the next one arrives.
  EXPECT_EQ(detailsSeen, (std::vector<std::size_t>{4, 7, 7}));
  EXPECT_EQ(totals.PageCount, 3);
  EXPECT_EQ(totals.DetailCount, 7);
}

}  // namespace
}  // namespace kolvex::testing
