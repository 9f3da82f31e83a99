#include "render/XlsxWorkbookWriter.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "render/OutputFile.h"
#include "render/XlsxLimits.h"
#include "render/ZipArchive.h"

namespace kolvex {
namespace {

constexpr char kXmlDeclaration[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kMainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char kRelationshipsNamespace[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr int kTextStyle = 1;  // the cell format of styles.xml whose number format is text

// Decodes one UTF-8 sequence at `at`; a malformed one is taken as one byte
// and gives U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  if (lead < 0xC2 || lead > 0xF4 || at + extra > text.size()) return U'\uFFFD';
  char32_t code = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return U'\uFFFD';
    code = (code << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return U'\uFFFD';
  at += extra;
  return code;
}

bool AllowedInXml(char32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || code >= 0x10000;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Excel reads "_xHHHH_" in a text as the character HHHH.
bool StartsCharacterEscape(std::string_view text, std::size_t at) {
  if (text.size() - at < 7 || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
    return false;
  for (std::size_t i = at + 2; i < at + 6; ++i)
    if (!IsHexDigit(text[i])) return false;
  return true;
}

// Text or an attribute's value as XML: the markup characters escaped, the
// characters that XML 1.0 cannot hold dropped, malformed UTF-8 as U+FFFD,
// and a literal "_xHHHH_" kept as it reads.
void AppendXml(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (StartsCharacterEscape(text, at)) out += "_x005F";
    const char32_t code = NextCodePoint(text, at);
    switch (code) {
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
        if (AllowedInXml(code)) AppendUtf8(out, code);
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
  for (int n = column + 1; n > 0; n = (n - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

std::string Number(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The stored width: whole pixels of the characters' width plus the 5 pixels
// of padding, in digit widths (7 pixels), truncated to 1/256.
double StoredColumnWidth(double mm) {
  const double pixels = std::round(ColumnWidthInChars(mm) * 7);
  return std::trunc((pixels + 5) / 7 * 256) / 256;
}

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
  if (!titleUtf8.empty()) {
    xml += "<dc:title>";
    AppendXml(xml, titleUtf8);
    xml += "</dc:title>";
  }
  return xml + "</cp:coreProperties>";
}

std::string Workbook() {
  return std::string(kXmlDeclaration) + "<workbook xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
         kRelationshipsNamespace + "\"><sheets><sheet name=\"" + Xml(kXlsxSheetName) +
         "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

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

std::string Worksheet(const SheetLayout& sheet) {
  std::string xml = std::string(kXmlDeclaration) + "<worksheet xmlns=\"" + kMainNamespace +
                    "\" xmlns:r=\"" + kRelationshipsNamespace + "\">";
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
    xml += "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    AppendXml(xml, cell.Text);
    xml += "</t></is></c>";
  }
  if (!sheet.Cells.empty()) xml += "</row>";
  return xml + "</sheetData></worksheet>";
}

}  // namespace

void WriteXlsxWorkbook(const SheetLayout& sheet, const std::string& titleUtf8, OutputFile& file) {
  ZipArchive zip(file);
  zip.Add("[Content_Types].xml", ContentTypes());
  zip.Add("_rels/.rels", PackageRelationships());
  zip.Add("docProps/core.xml", CoreProperties(titleUtf8));
  zip.Add("xl/workbook.xml", Workbook());
  zip.Add("xl/_rels/workbook.xml.rels", WorkbookRelationships());
  zip.Add("xl/styles.xml", Styles());
  zip.Add("xl/worksheets/sheet1.xml", Worksheet(sheet));
  zip.Finish();
}

int ExportXlsxWorkbook(const std::vector<Page>& pages, const DocumentTotals& totals,
                       const std::string& path, const std::string& titleUtf8) {
  OutputFile file(path);
  SheetLayout sheet = PlaceTextsInCells(pages, totals);
  FitIntoSheet(sheet);
  WriteXlsxWorkbook(sheet, titleUtf8, file);
  file.Commit();
  return static_cast<int>(pages.size());
}

}  // namespace kolvex
