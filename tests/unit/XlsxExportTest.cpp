/*
 * Checks the export of report pages to a spreadsheet in two stages. The grid tests call
 * PlaceTextsInCells and look at how texts placed freely on paper are gathered into rows and
 * columns. The export tests write a real workbook, read it back and compare its cells, title and
 * widths; they run once for each of two writers, which must satisfy the same expectations.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "XlsxOracle.h"
#include "XlsxTestTools.h"
#include "render/XlsxExportGrid.h"
#include "render/XlsxWorkbookWriter.h"

namespace kolvex::testing {
namespace {

// Reduces a layout to row, column and text. The order of the cells is kept, so comparing the
// result also checks that they come row by row, from left to right.
std::vector<CellAt> CellsOf(const SheetLayout& sheet) {
  std::vector<CellAt> cells;
  for (const SheetCell& cell : sheet.Cells) cells.emplace_back(cell.Row, cell.Column, cell.Text);
  return cells;
}

TEST(XlsxGridTest, TableRowsFollowOneAnotherAcrossPages) {
  // The table puts two articles on a page, so Queso falls on the second one. Row numbers do not
  // start again there: the repeated heading takes row 3 and Queso row 4.
  SheetLayout sheet = PlaceTextsInCells(PageList(TwoPageTable({"Pan", "Leche", "Queso"})), {});
  EXPECT_EQ(CellsOf(sheet), (std::vector<CellAt>{
                                {0, 0, "Articulo"},
                                {0, 1, "Cant."},
                                {0, 2, "Importe"},
                                {1, 0, "Pan"},
                                {1, 1, "1"},
                                {1, 2, "10.50"},
                                {2, 0, "Leche"},
                                {2, 1, "2"},
                                {2, 2, "20.50"},
                                {3, 0, "Articulo"},
                                {3, 1, "Cant."},
                                {3, 2, "Importe"},
                                {4, 0, "Queso"},
                                {4, 1, "3"},
                                {4, 2, "30.50"},
                            }));
  // Each column as wide as the space to the next; the last one to its fields' end.
  ASSERT_EQ(sheet.ColumnWidthsMM.size(), 3u);
  EXPECT_DOUBLE_EQ(sheet.ColumnWidthsMM[0], 70);
  EXPECT_DOUBLE_EQ(sheet.ColumnWidthsMM[1], 50);
  EXPECT_DOUBLE_EQ(sheet.ColumnWidthsMM[2], 40);
}

TEST(XlsxGridTest, NearbyEdgesAndBaselinesShareACell) {
  struct Case {
    const char* what;
    std::vector<TextItem> texts;
    std::vector<CellAt> cells;
  };
  // The tolerance lies between 1.4 and 1.6. A column is measured from its first edge, not from its
  // latest: c at 12 is only 1 away from b but 2 away from a, so it opens a new column. Otherwise a
  // chain of small steps could merge a whole page.
  const Case cases[] = {
      {"edges within the tolerance",
       {Cell("a", 10, 20), Cell("b", 11.4, 30)},
       {{0, 0, "a"}, {1, 0, "b"}}},
      {"edges beyond it", {Cell("a", 10, 20), Cell("b", 11.6, 30)}, {{0, 0, "a"}, {1, 1, "b"}}},
      {"a column never grows wider than the tolerance",
       {Cell("a", 10, 20), Cell("b", 11, 30), Cell("c", 12, 40)},
       {{0, 0, "a"}, {1, 0, "b"}, {2, 1, "c"}}},
      {"baselines within the tolerance",
       {Cell("a", 10, 20), Cell("b", 60, 21.4)},
       {{0, 0, "a"}, {0, 1, "b"}}},
      {"baselines beyond it", {Cell("a", 10, 20), Cell("b", 60, 21.6)}, {{0, 0, "a"}, {1, 1, "b"}}},
      {"one cell, joined left to right",
       {Cell("dos", 10, 20, 20), Cell("uno", 10, 20.5, 12)},
       {{0, 0, "uno dos"}}},
      {"reading order, not drawing order",
       {Cell("abajo", 10, 50), Cell("arriba", 10, 20)},
       {{0, 0, "arriba"}, {1, 0, "abajo"}}},
  };
  for (const Case& c : cases) {
    Page page;
    page.Items.assign(c.texts.begin(), c.texts.end());
    EXPECT_EQ(CellsOf(PlaceTextsInCells(PageList({page}), {})), c.cells) << c.what;
  }
}

TEST(XlsxGridTest, ShowsWhatThePagesShow) {
  // Deferred values are added to the text from the totals passed below: 7 for the detail count,
  // and -1 for a page count that is not known, which leaves the label alone.
  TextItem total = Cell("Lineas: ", 10, 20);
  total.Deferred = DeferredValue::DetailCount;
  TextItem unknown = Cell("Paginas: ", 10, 30);
  unknown.Deferred = DeferredValue::PageCount;
  TextItem hidden = Cell("oculto", 10, 40);
  // A clip of no width hides the text on paper, so it gets no cell. The text with a NaN position,
  // the empty text and the rectangle are left out too.
  hidden.Clip.W = 0;
  TextItem nan = Cell("nan", 10, std::numeric_limits<double>::quiet_NaN());
  Page page;
  page.Items = {total, unknown, hidden, nan, Cell("", 10, 50), RectItem{}};
  EXPECT_EQ(CellsOf(PlaceTextsInCells(PageList({page}), {7, -1})),
            (std::vector<CellAt>{{0, 0, "Lineas: 7"}, {1, 0, "Paginas: "}}));
  EXPECT_TRUE(PlaceTextsInCells(PageList({Page{}}), {}).Cells.empty());
}

using XlsxWriter = int (*)(const PageSource&, const DocumentTotals&, const std::string&,
                           const std::string&);

// The writer the library ships, and libxlsxwriter's that it is held to.
class XlsxExportTest : public XlsxReadBackTest,
                       public ::testing::WithParamInterface<std::pair<const char*, XlsxWriter>> {
 protected:
  int Export(const std::vector<Page>& pages, const std::string& path,
             const std::string& title = "") {
    // The second half of the parameter is the writer under test; the first half only names the
    // test.
    return GetParam().second(PageList(pages), {}, path, title);
  }
};

TEST_P(XlsxExportTest, ValuesLandInTheirCellsAsText) {
  // Values a spreadsheet would take for formulas or numbers.
  std::vector<Page> pages = TwoPageTable({"=1+1", "+5", "-3", "@x"});
  // Two pages give a result of 2 but share one sheet, as the check after the read-back shows.
  ASSERT_EQ(Export(pages, xlsx_, "Ventas"), 2);
  nlohmann::json sheet = ReadBack(xlsx_);
  EXPECT_EQ(sheet["sheets"], 1);
  EXPECT_EQ(sheet["title"], "Ventas");

  const std::vector<CellAt> expected = {
      {0, 0, "Articulo"}, {0, 1, "Cant."},   {0, 2, "Importe"}, {1, 0, "=1+1"},  {1, 1, "1"},
      {1, 2, "10.50"},    {2, 0, "+5"},      {2, 1, "2"},       {2, 2, "20.50"}, {3, 0, "Articulo"},
      {3, 1, "Cant."},    {3, 2, "Importe"}, {4, 0, "-3"},      {4, 1, "3"},     {4, 2, "30.50"},
      {5, 0, "@x"},       {5, 1, "4"},       {5, 2, "40.50"},
  };
  EXPECT_EQ(TextCells(sheet), expected);
  // The description column is the widest, as on paper.
  ASSERT_TRUE(sheet["widths"].contains("A") && sheet["widths"].contains("B"));
  EXPECT_GT(sheet["widths"]["A"].get<double>(), sheet["widths"]["B"].get<double>());
}

TEST_P(XlsxExportTest, OverlongCellsAreCutBetweenCharacters) {
  std::string longText;
  for (int i = 0; i < 20000; ++i) longText += "\xC3\xB1";  // ñ
  Page page;
  page.Items.push_back(Cell(longText, 10, 20));
  // Lands in the first text's cell, joined by a space: 20000 + 1 + 20000. The cut at 32767, the
  // most a cell may hold in Excel, keeps 12766 letters of this second text.
  page.Items.push_back(Cell(longText, 10, 20.5));  // same cell: 40001 characters
  ASSERT_EQ(Export({page}, xlsx_), 1);
  nlohmann::json sheet = ReadBack(xlsx_);
  ASSERT_EQ(sheet["cells"].size(), 1u);
  std::string value = sheet["cells"][0][2];
  std::size_t characters = 0;
  // Counts every byte except UTF-8 continuation bytes, which have the form 10xxxxxx, so each
  // two-byte letter counts once.
  for (char c : value) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  EXPECT_EQ(characters, 32767u);
  EXPECT_EQ(value.substr(value.size() - 2), "\xC3\xB1");  // a whole last character
}

// Running both writers through the same tests shows that they agree on these points.
INSTANTIATE_TEST_SUITE_P(
    BothWriters, XlsxExportTest,
    ::testing::Values(std::pair<const char*, XlsxWriter>{"Ours", ExportXlsxWorkbook},
                      std::pair<const char*, XlsxWriter>{"Libxlsxwriter", ExportXlsx}),
    [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace kolvex::testing
