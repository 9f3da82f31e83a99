/*
 * Holds the library's own .xlsx writer to what libxlsxwriter produces and to the limits of the
 * format. Tests export pages, or hand a ready layout straight to the writer, and then read the
 * file back with Python scripts that print JSON. openpyxl supplies positions, types, formats and
 * widths, while separate scripts check the archive and decode the texts from the sheet's XML.
 * Exports within a test mostly share one output path, so a file has to be read before the next
 * writer replaces it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "LayoutFixture.h"
#include "XlsxOracle.h"
#include "XlsxTestTools.h"
#include "base/OutputFile.h"
#include "engine/KolvexError.h"
#include "render/XlsxLimits.h"
#include "render/XlsxWorkbookWriter.h"

namespace kolvex::testing {
namespace {

// The entries of the archive, and what Python's zipfile finds on checking
// every entry's CRC (null when all are sound).
constexpr char kZipCheckScript[] = R"PY(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    print(json.dumps({"bad": archive.testzip(), "names": archive.namelist(),
                      "utf8": all(i.flag_bits & 0x800 for i in archive.infolist())}))
)PY";

// The cells' texts as Excel shows them, read from the sheet's XML: shared or
// inline strings with their "_xHHHH_" escapes decoded (openpyxl decodes them
// for neither kind, or only in part).
constexpr char kShownTextsScript[] = R"PY(
import json, re, sys, zipfile
import xml.etree.ElementTree as ET
NS = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
def text_of(node):
    raw = "".join(t.text or "" for t in node.iter(NS + "t"))
    return re.sub("_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), raw)
with zipfile.ZipFile(sys.argv[1]) as archive:
    names = archive.namelist()
    shared = []
    if "xl/sharedStrings.xml" in names:
        shared = [text_of(si) for si in ET.fromstring(archive.read("xl/sharedStrings.xml"))]
    sheet = ET.fromstring(archive.read("xl/worksheets/sheet1.xml"))
texts = []
for c in sheet.iter(NS + "c"):
    if c.get("t") == "s":
        texts.append(shared[int(c.find(NS + "v").text)])
    elif c.get("t") == "inlineStr":
        texts.append(text_of(c.find(NS + "is")))
print(json.dumps(texts))
)PY";

class XlsxWorkbookWriterTest : public XlsxReadBackTest {
 protected:
  // Returns the texts in the order of the sheet's XML, without positions. Error output is merged
  // into the result, so a Python traceback fails to parse as JSON and is shown by the expectation
  // below instead of being lost.
  nlohmann::json ShownTexts(const std::string& path) {
    std::string script = dir_ / "shown.py";
    std::ofstream(script) << kShownTextsScript;
    std::string output = RunCommand(SystemPython() + " " + script + " '" + path + "' 2>&1");
    nlohmann::json texts = nlohmann::json::parse(output, nullptr, false);
    EXPECT_FALSE(texts.is_discarded()) << output;
    return texts;
  }
  nlohmann::json CheckZip(const std::string& path) {
    std::string script = dir_ / "zip.py";
    std::ofstream(script) << kZipCheckScript;
    std::string output = RunCommand(SystemPython() + " " + script + " '" + path + "' 2>&1");
    nlohmann::json result = nlohmann::json::parse(output, nullptr, false);
    EXPECT_FALSE(result.is_discarded()) << output;
    return result;
  }
  // Skips the page layout, so a test can place cells and widths at columns of its own choosing.
  void WriteSheet(const SheetLayout& sheet) {
    OutputFile file(xlsx_);
    WriteXlsxWorkbook(sheet, "", file);
    file.Commit();
  }
};

TEST_F(XlsxWorkbookWriterTest, WritesTheSheetThatLibxlsxwriterWrites) {
  // Formula and number lookalikes in the table; markup, quotes and accents
  // on a third page, one a line.
  std::vector<Page> pages = TwoPageTable({"=1+1", "+5", "-3", "@x"});
  // The literals are split after \xAD and \xB1 because the next letters, a and e, are hex digits
  // and would be taken into the escape.
  const std::vector<std::string> texts = {"<script>alert(1)</script>", "Pan & \"vino\" 'tinto'",
                                          "Panader\xC3\xAD"
                                          "a Nu\xC3\xB1"
                                          "ez \xE2\x82\xAC"};
  pages.emplace_back();
  for (std::size_t i = 0; i < texts.size(); ++i)
    pages.back().Items.push_back(Cell(texts[i], 10, 30 + 6 * static_cast<double>(i)));
  const std::string reference = dir_ / "libxlsxwriter.xlsx";
  ASSERT_EQ(ExportXlsx(PageList(pages), {}, reference, "Ventas & <compras>"), 3);
  ASSERT_EQ(ExportXlsxWorkbook(PageList(pages), {}, xlsx_, "Ventas & <compras>"), 3);

  nlohmann::json ours = ReadBack(xlsx_);
  nlohmann::json theirs = ReadBack(reference);
  EXPECT_EQ(ours["sheets"], 1);
  EXPECT_EQ(ours["name"], "Reporte");
  EXPECT_EQ(ours["title"], "Ventas & <compras>");
  const std::vector<CellAt> cells = TextCells(ours);
  EXPECT_EQ(cells, TextCells(theirs));
  EXPECT_EQ(ours["widths"], theirs["widths"]);
  EXPECT_EQ(ours["widths"].size(), 3u);

  // The two table pages take three rows each, a header and two details, so the third page starts
  // at row 6. Likewise the header of the first page fills cells 0 to 2, which makes cell 3 the
  // first description.
  const std::vector<CellAt> lastRows(cells.end() - 3, cells.end());
  EXPECT_EQ(lastRows, (std::vector<CellAt>{{6, 0, texts[0]}, {7, 0, texts[1]}, {8, 0, texts[2]}}));
  EXPECT_EQ(std::get<2>(cells[3]), "=1+1");
}

TEST_F(XlsxWorkbookWriterTest, ABlankedValueIsAnEmptyCellInBothWriters) {
  // Detail lines where a value was stored empty or not at all: the run
  // blanks the field, which prints nothing and keeps its column.
  LaidReport receipt(100, 100);
  TQRBand& detail = receipt.Band(rbDetail, "LINEA", 5);
  for (double left : {0, 25, 50, 75}) receipt.Text(detail, "", left, 0, 20, 5);
  const int band = receipt.report.IndiceBanda("LINEA");
  // Each record has three values for four fields, so the last field never gets one. A nullptr is
  // skipped when storing, whereas "" is stored as an empty value; both must end up as the same
  // gap.
  const std::vector<std::vector<const char*>> records = {
      {"Pan", "2", "3.00"}, {"Leche", nullptr, "1.15"}, {"Queso", "", "4.00"}};
  for (const auto& record : records) {
    for (std::size_t item = 0; item < record.size(); ++item)
      if (record[item]) receipt.report.AlmaceneItem(band, static_cast<int32_t>(item), record[item]);
    receipt.report.NuevoRegistro();
  }
  const std::vector<Page>& pages = receipt.Run();

  const std::vector<CellAt> expected = {{0, 0, "Pan"},   {0, 1, "2"},    {0, 2, "3.00"},
                                        {1, 0, "Leche"}, {1, 2, "1.15"}, {2, 0, "Queso"},
                                        {2, 2, "4.00"}};
  const std::string reference = dir_ / "libxlsxwriter.xlsx";
  ASSERT_EQ(ExportXlsx(PageList(pages), receipt.totals, reference), 1);
  ASSERT_EQ(ExportXlsxWorkbook(PageList(pages), receipt.totals, xlsx_), 1);
  for (const std::string& path : {reference, xlsx_}) {
    nlohmann::json sheet = ReadBack(path);
    EXPECT_EQ(TextCells(sheet), expected) << path;
    EXPECT_EQ(sheet["widths"].size(), 4u) << path;  // the column of blanks stays
  }
  // The script would list a string cell even if its text were empty, so exactly seven entries show
  // that the blanks were not stored as empty strings.
  EXPECT_EQ(ShownTexts(xlsx_),
            nlohmann::json({"Pan", "2", "3.00", "Leche", "1.15", "Queso", "4.00"}));
}

TEST_F(XlsxWorkbookWriterTest, ArchiveIsSoundAndTheSameEachTime) {
  ASSERT_EQ(
      ExportXlsxWorkbook(PageList(TwoPageTable({"Pan", "Leche", "Queso"})), {}, xlsx_, "Recibo"),
      2);
  nlohmann::json zip = CheckZip(xlsx_);
  EXPECT_TRUE(zip["bad"].is_null()) << zip["bad"];
  EXPECT_TRUE(zip["utf8"].get<bool>());
  // The order of the entries is compared too. There is no xl/sharedStrings.xml, so the cells have
  // to carry their texts inline.
  EXPECT_EQ(zip["names"], nlohmann::json::parse(R"(["[Content_Types].xml", "_rels/.rels",
      "docProps/core.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml",
      "xl/worksheets/sheet1.xml"])"));
  if (std::filesystem::exists("/usr/bin/unzip")) {
    EXPECT_NE(RunCommand("/usr/bin/unzip -t '" + xlsx_ + "' 2>&1").find("No errors detected"),
              std::string::npos);
  }

  // The same pages written to another path must give the same bytes, so neither the path nor a
  // changing time may get into the file.
  const std::string again = dir_ / "again.xlsx";
  ExportXlsxWorkbook(PageList(TwoPageTable({"Pan", "Leche", "Queso"})), {}, again, "Recibo");
  EXPECT_EQ(ReadFile(again), ReadFile(xlsx_));
}

TEST_F(XlsxWorkbookWriterTest, BothWritersStoreTextsThatXmlCannotHoldAlike) {
  struct Case {
    const char* what;
    std::string text;
    std::string read;
  };
  // In "a\xC3(b\xFF" the lead byte C3 lacks its continuation, so it alone is replaced and the
  // parenthesis stays. The surrogate's three bytes ED A0 80 give three replacements. A bare
  // carriage return would be read by an XML parser as a line feed, so it survives only if written
  // escaped. "_x0041_" needs an escape of its own or it would be shown as "A", while "_x41_" is
  // too short to be one and "_x00g1_" has a letter that is no hex digit.
  const Case cases[] = {
      {"control characters are dropped",
       "a\x01"
       "b\x1F"
       "c",
       "abc"},
      {"tab and line feed stay", "a\tb\nc", "a\tb\nc"},
      {"a carriage return stays", "a\rb", "a\rb"},
      {"malformed UTF-8 becomes U+FFFD", "a\xC3(b\xFF", "a\xEF\xBF\xBD(b\xEF\xBF\xBD"},
      {"an unpaired surrogate: a U+FFFD a byte", "a\xED\xA0\x80",
       "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"U+FFFE is dropped",
       "a\xEF\xBF\xBE"
       "b",
       "ab"},
      {"a literal _xHHHH_ stays", "_x0041_", "_x0041_"},
      {"four digits only", "_x41_ _x00g1_", "_x41_ _x00g1_"},
  };
  using Writer =
      int (*)(const PageSource&, const DocumentTotals&, const std::string&, const std::string&);
  // Default arguments are lost through a function pointer, so the loop has to pass the title
  // explicitly.
  const std::pair<const char*, Writer> writers[] = {{"libxlsxwriter", ExportXlsx},
                                                    {"our own", ExportXlsxWorkbook}};
  // One text a line, 6 mm apart, puts each case in a row of its own, so the texts shown come back
  // in the order of the cases.
  Page page;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    page.Items.push_back(Cell(cases[i].text, 10, 20 + 6 * static_cast<double>(i)));
  for (const auto& [name, write] : writers) {
    ASSERT_EQ(write(PageList({page}), {}, xlsx_, "T\x01tulo"), 1) << name;
    EXPECT_EQ(ReadBack(xlsx_)["title"], "Ttulo") << name;
    nlohmann::json shown = ShownTexts(xlsx_);
    ASSERT_EQ(shown.size(), std::size(cases)) << name << shown.dump();
    for (std::size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(shown[i], cases[i].read) << name << ": " << cases[i].what;
  }
}

// Columns count from zero: 0 to 25 have one letter, the next 26 * 26 = 676 have two, ending at
// 701, and 702 is the first with three.
TEST_F(XlsxWorkbookWriterTest, CellsAndWidthsUpToTheLastColumn) {
  SheetLayout sheet;
  sheet.ColumnWidthsMM.assign(kXlsxMaxColumns, 1.0);
  sheet.ColumnWidthsMM.front() = 20;
  // Z, AA, ZZ, AAA and XFD: where the column names change length.
  for (int column : {0, 25, 26, 701, 702, kXlsxMaxColumns - 1})
    sheet.Cells.push_back({0, column, std::to_string(column)});
  sheet.Cells.push_back({1, 1, "B2"});
  WriteSheet(sheet);
  nlohmann::json read = ReadBack(xlsx_);
  EXPECT_EQ(TextCells(read), (std::vector<CellAt>{{0, 0, "0"},
                                                  {0, 25, "25"},
                                                  {0, 26, "26"},
                                                  {0, 701, "701"},
                                                  {0, 702, "702"},
                                                  {0, 16383, "16383"},
                                                  {1, 1, "B2"}}));
  // openpyxl keeps a range of columns as one entry under its first letter, so this count holds
  // only if equal neighbouring widths are written column by column.
  EXPECT_EQ(read["widths"].size(), static_cast<std::size_t>(kXlsxMaxColumns));
  ASSERT_TRUE(read["widths"].contains("XFD"));
  EXPECT_GT(read["widths"]["A"].get<double>(), read["widths"]["XFD"].get<double>());
  EXPECT_TRUE(read["title"].is_null());
}

TEST(XlsxLimitsTest, SheetsBeyondTheFormatAreRefused) {
  struct Case {
    int lastRow;
    std::size_t columns;
    const char* error;  // empty: fits
  };
  // Rows are zero-based, so kXlsxMaxRows - 1 is the last that fits, and a cell at row 1048576
  // makes 1048577 rows. The number of columns comes from the widths, as both cells stay in column
  // 0.
  const Case cases[] = {
      {kXlsxMaxRows - 1, kXlsxMaxColumns, ""},
      {kXlsxMaxRows, 1, "ERROR: El documento no cabe en una hoja de calculo (1048577 filas)"},
      {0, kXlsxMaxColumns + 1,
       "ERROR: El documento no cabe en una hoja de calculo (16385 columnas)"},
  };
  for (const Case& c : cases) {
    SheetLayout sheet;
    sheet.ColumnWidthsMM.assign(c.columns, 10);
    sheet.Cells = {{0, 0, "a"}, {c.lastRow, 0, "b"}};
    if (*c.error) {
      try {
        FitIntoSheet(sheet);
        ADD_FAILURE() << c.error;
      } catch (const KolvexError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    } else {
      EXPECT_NO_THROW(FitIntoSheet(sheet));
    }
  }
}

TEST_F(XlsxWorkbookWriterTest, AFailedWriteLeavesNothing) {
  // The inner handler checks how the message begins and rethrows, so that EXPECT_THROW can still
  // check the type.
  EXPECT_THROW(
      try {
        ExportXlsxWorkbook(PageList(TwoPageTable({"Pan"})), {}, dir_ / "missing/out.xlsx");
      } catch (const KolvexError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ERROR:", 0), 0u);
        throw;
      },
      KolvexError);
  // Too large for a sheet: refused before anything is written.
  std::vector<Page> pages(1);
  // The inclusive bound gives one text more than there are columns, all on one baseline and 10 mm
  // apart so that each needs its own column.
  for (int column = 0; column <= kXlsxMaxColumns; ++column)
    pages[0].Items.push_back(Cell("x", 10.0 * column, 20));
  EXPECT_THROW(ExportXlsxWorkbook(PageList(pages), {}, xlsx_), KolvexError);
  // Covers both failures above. ReadBack, ShownTexts and CheckZip leave their scripts in this
  // directory, so none of them may be called earlier in this test.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
}

}  // namespace
}  // namespace kolvex::testing
