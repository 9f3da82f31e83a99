/*
 * Builds a minimal .xlsx package by hand as XML strings and stores them as the parts of a zip
 * archive. ExportXlsxWorkbook places the pages' texts in cells, WriteXlsxWorkbook fits the sheet
 * to the limits and adds the parts, and the output file is committed last. The parts refer to one
 * another by path, relationship id and style index, so a change to one of these must be made on
 * both sides.
 */
#include "render/XlsxWorkbookWriter.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "base/OutputFile.h"
#include "render/XlsxCellText.h"
#include "render/XlsxLimits.h"
#include "render/ZipArchive.h"

namespace kolvex {
namespace {

constexpr char kXmlDeclaration[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kMainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves both as the namespace of the r: prefix and as the stem of the relationship types below.
constexpr char kRelationshipsNamespace[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr int kTextStyle = 1;  // the cell format of styles.xml whose number format is text

// Text or an attribute's value as XML: the markup characters escaped, and
// nothing that XML cannot hold.
void AppendXml(std::string& out, std::string_view text) {
  // Going byte by byte is enough: the bytes of a multi-byte UTF-8 sequence are all 0x80 or above
  // and match no case. The filter matters most for the title, which has not passed through
  // StorableCellText as the cells have.
  for (char c : XmlSafeText(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\r':
        out += "&#13;";
        break;  // a parser would read a bare CR as LF
      default:
        out.push_back(c);
    }
  }
}

std::string Xml(std::string_view text) {
  std::string out;
  AppendXml(out, text);
  return out;
}

// "A", "B", ... "Z", "AA", ... for a 0-based column.
std::string ColumnName(int column) {
  std::string name;
  // Base 26 without a zero digit, hence the n - 1 in both places. Column 27 starts with n = 28: 27
  // % 26 gives "B", then n = 1 gives "A", so the name is "AB". Column 701 gives "ZZ".
  for (int n = column + 1; n > 0; n = (n - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

std::string Number(double value) {
  char buffer[32];
  // to_chars ignores the locale, so the decimal separator is always a point, and it writes the
  // shortest form that reads back as the same double. That takes at most 24 characters, so the
  // buffer suffices and the result needs no error check.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The stored width: whole pixels of the characters' width plus the 5 pixels
// of padding, in digit widths (7 pixels), truncated to 1/256.
double StoredColumnWidth(double mm) {
  // A column 10 characters wide has 70 pixels; (70 + 5) / 7 * 256 is 2742.86, truncated to 2742,
  // and the stored width is 10.7109375.
  const double pixels = std::round(ColumnWidthInChars(mm) * 7);
  return std::trunc((pixels + 5) / 7 * 256) / 256;
}

// The part names here start with a slash but otherwise must match those given to the archive in
// WriteXlsxWorkbook. The relationship parts need no override, as their type comes from the "rels"
// extension.
std::string ContentTypes() {
  return std::string(kXmlDeclaration) +
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
         "ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
         "<Override PartName=\"/docProps/core.xml\" "
         "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
         "</Types>";
}

// The entry point of the package: its targets are relative to the package root and lead to the
// workbook and the title's part.
std::string PackageRelationships() {
  return std::string(kXmlDeclaration) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
         kRelationshipsNamespace +
         "/officeDocument\" Target=\"xl/workbook.xml\"/>"
         "<Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
         "core-properties\" Target=\"docProps/core.xml\"/>"
         "</Relationships>";
}

// No dates and no author: the same pages always give the same file.
std::string CoreProperties(const std::string& titleUtf8) {
  std::string xml = std::string(kXmlDeclaration) +
                    "<cp:coreProperties "
                    "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                    "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">";
  // Without a title the element is left out, but the part itself is still written, because the
  // content types and the package relationships name it.
  if (!titleUtf8.empty()) {
    xml += "<dc:title>";
    AppendXml(xml, titleUtf8);
    xml += "</dc:title>";
  }
  return xml + "</cp:coreProperties>";
}

// The r:id of the sheet is looked up in WorkbookRelationships, where rId1 must remain the
// worksheet.
std::string Workbook() {
  return std::string(kXmlDeclaration) + "<workbook xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
         kRelationshipsNamespace + "\"><sheets><sheet name=\"" + Xml(kXlsxSheetName) +
         "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

// These targets are relative to the xl folder, where the workbook lies, not to the package root.
std::string WorkbookRelationships() {
  return std::string(kXmlDeclaration) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
         kRelationshipsNamespace +
         "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" +
         kRelationshipsNamespace +
         "/styles\" Target=\"styles.xml\"/>"
         "</Relationships>";
}

// The default format, and the text format (built-in number format 49, "@")
// that every cell takes, so an edited cell stays text as well.
std::string Styles() {
  // A cell's s attribute is a 0-based index into cellXfs, so the text format must stay second for
  // kTextStyle to select it. The count attributes have to follow any entry added. Excel reserves
  // the first two fills for "none" and "gray125", which is why both are present though the formats
  // use only fill 0.
  return std::string(kXmlDeclaration) + "<styleSheet xmlns=\"" + kMainNamespace + "\">" +
         "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/>"
         "</font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
         "</borders>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
         "</cellStyleXfs>"
         "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
         "xfId=\"0\"/><xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
         "applyNumberFormat=\"1\"/></cellXfs>"
         "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
         "</cellStyles></styleSheet>";
}

// Needs the cells sorted by row and then by column, as PlaceTextsInCells leaves them: a row
// element is opened wherever the row number changes, so unsorted cells would give the same row
// twice.
std::string Worksheet(const SheetLayout& sheet) {
  std::string xml = std::string(kXmlDeclaration) + "<worksheet xmlns=\"" + kMainNamespace +
                    "\" xmlns:r=\"" + kRelationshipsNamespace + "\">";
  // The schema wants cols before sheetData and with at least one col in it, so a sheet without
  // columns gets no cols element.
  if (!sheet.ColumnWidthsMM.empty()) {
    xml += "<cols>";
    for (std::size_t column = 0; column < sheet.ColumnWidthsMM.size(); ++column) {
      const std::string n = std::to_string(column + 1);
      xml += "<col min=\"";
      xml += n;
      xml += "\" max=\"";
      xml += n;
      xml += "\" width=\"";
      xml += Number(StoredColumnWidth(sheet.ColumnWidthsMM[column]));
      xml += "\" customWidth=\"1\"/>";
    }
    xml += "</cols>";
  }
  xml += "<sheetData>";
  const std::string style = std::to_string(kTextStyle);
  for (std::size_t i = 0; i < sheet.Cells.size(); ++i) {
    const SheetCell& cell = sheet.Cells[i];
    // Cells count from 0 and references from 1: row 0, column 2 is written as "C1". A row without
    // cells is simply skipped, since each row element carries its own number.
    const std::string row = std::to_string(cell.Row + 1);
    if (i == 0 || sheet.Cells[i - 1].Row != cell.Row) {
      if (i > 0) xml += "</row>";
      xml += "<row r=\"";
      xml += row;
      xml += "\">";
    }
    xml += "<c r=\"";
    xml += ColumnName(cell.Column);
    xml += row;
    xml += "\" s=\"";
    xml += style;
    // Without xml:space="preserve" a reader may drop the leading and trailing spaces of the text.
    xml += "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    AppendXml(xml, cell.Text);
    xml += "</t></is></c>";
  }
  // Closes the last row; with no cells none was opened, and sheetData stays empty.
  if (!sheet.Cells.empty()) xml += "</row>";
  return xml + "</sheetData></worksheet>";
}

}  // namespace

void WriteXlsxWorkbook(SheetLayout sheet, const std::string& titleUtf8, OutputFile& file) {
  // Runs before the archive is begun, so a sheet that is too large throws before any part is
  // written. It rewrites the cells' texts, which is why the sheet is taken by value.
  FitIntoSheet(sheet);
  ZipArchive zip(file);
  zip.Add("[Content_Types].xml", ContentTypes());
  zip.Add("_rels/.rels", PackageRelationships());
  zip.Add("docProps/core.xml", CoreProperties(titleUtf8));
  zip.Add("xl/workbook.xml", Workbook());
  zip.Add("xl/_rels/workbook.xml.rels", WorkbookRelationships());
  zip.Add("xl/styles.xml", Styles());
  zip.Add("xl/worksheets/sheet1.xml", Worksheet(sheet));
  // Writes the central directory, without which the parts added so far are not a readable zip; no
  // part may be added after it.
  zip.Finish();
}

int ExportXlsxWorkbook(const PageSource& pages, const DocumentTotals& totals,
                       const std::string& path, const std::string& titleUtf8) {
  OutputFile file(path);
  WriteXlsxWorkbook(PlaceTextsInCells(pages, totals), titleUtf8, file);
  // Must come last: write failures are only remembered while the archive is written and are
  // reported here. An exception thrown earlier skips the commit.
  file.Commit();
  // Counts the pages of the source, including those that put no text in the sheet.
  return static_cast<int>(pages.Count());
}

}  // namespace kolvex
