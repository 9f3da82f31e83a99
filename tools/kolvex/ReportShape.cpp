/*
 * Rebuilds a report's layout from the library's text description and answers lookups by name and
 * by master. Reading goes line by line: after the bands heading, an entry with the shallow indent
 * opens a band, and entries with the deep indent add fields to the latest band, so the order of
 * lines matters. Each entry's number must equal its position in its vector, because the planner
 * passes those positions on as band and item numbers.
 */
#include "ReportShape.h"

#include <string>

#include "ToolError.h"

namespace kolvex::tool {
namespace {

// No line can match both prefixes: the third character is a bracket in this one and a space in the
// other.
constexpr std::string_view kBandIndent = "  [";
constexpr std::string_view kFieldIndent = "      [";

// Changes only a to z; accented letters and other bytes stay as they are.
std::string Capitals(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

template <class List, class Name>
int FindByName(const List& list, std::string_view name, Name nameOf) {
  // Nameless entries are stored with an empty name, so an empty query would otherwise find the
  // first of them.
  if (name.empty()) return -1;
  // The exact pass covers the whole list before capitals are tried. Only the query is raised, so
  // "total" finds TOTAL but "TOTAL" does not find Total.
  for (int pass = 0; pass < 2; ++pass) {
    const std::string wanted = pass == 0 ? std::string(name) : Capitals(name);
    for (std::size_t i = 0; i < list.size(); ++i)
      if (nameOf(list[i]) == wanted) return static_cast<int>(i);
  }
  return -1;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Where needle starts in text outside the description's quoted texts
// (which escape their quotes and backslashes); npos when nowhere.
std::size_t FindOutsideTexts(std::string_view text, std::string_view needle) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (quoted) {
      // Skips the escaped character too, so that an escaped quote does not end the quoted text
      // early.
      if (text[i] == '\\')
        ++i;
      else if (text[i] == '"')
        quoted = false;
    } else if (text[i] == '"') {
      quoted = true;
    } else if (text.substr(i, needle.size()) == needle) {
      return i;
    }
  }
  return std::string_view::npos;
}

// "[3] NAME  rest": the index, the name and the rest; false when the line is not one.
bool SplitEntry(std::string_view line, std::size_t& index, std::string& name,
                std::string_view& rest) {
  const std::size_t open = line.find('[');
  const std::size_t close = line.find("] ");
  if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 1)
    return false;
  index = 0;
  for (char c : line.substr(open + 1, close - open - 1)) {
    if (c < '0' || c > '9') return false;
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  std::string_view after = line.substr(close + 2);
  // The name ends at the first double space, so single spaces belong to it: "[3] TOTAL NETO
  // figura" gives 3, "TOTAL NETO" and "figura".
  const std::size_t gap = after.find("  ");
  if (gap == std::string_view::npos) return false;
  name = std::string(after.substr(0, gap));
  // The marker becomes an empty name, which FindByName never returns.
  if (name == "(sin nombre)") name.clear();
  rest = after.substr(gap + 2);
  return true;
}

// The library writes one entry per line, numbered; an entry out of its
// place means the description was not read as it was written.
void CheckPlace(std::size_t index, std::size_t expected) {
  if (index != expected)
    throw ToolError("la descripcion del reporte que dio la biblioteca esta desordenada (entrada " +
                    std::to_string(index) + " donde tocaba la " + std::to_string(expected) + ")");
}

BandKind BandKindOf(std::string_view rest) {
  // The match is at the start only, so "subdetalle" does not pass for "detalle" although it
  // contains it.
  if (StartsWith(rest, "detalle")) return BandKind::kDetail;
  if (StartsWith(rest, "subdetalle")) return BandKind::kSubDetail;
  return BandKind::kOnce;
}

std::string MasterOf(std::string_view rest) {
  constexpr std::string_view kMaster = ", maestra ";
  const std::size_t at = FindOutsideTexts(rest, kMaster);
  if (at == std::string_view::npos) return kNoMaster;
  std::string_view name = rest.substr(at + kMaster.size());
  // The name runs to the next comma, or to the end of the text when there is none.
  return std::string(name.substr(0, name.find(',')));
}

FieldKind FieldKindOf(std::string_view rest) {
  static const std::pair<std::string_view, FieldKind> kKinds[] = {
      {"texto ", FieldKind::kText},        {"dato del sistema", FieldKind::kSystemData},
      {"constante", FieldKind::kConstant}, {"figura", FieldKind::kShape},
      {"imagen", FieldKind::kImage},       {"codigo de barras", FieldKind::kBarcode}};
  for (const auto& [word, kind] : kKinds)
    if (StartsWith(rest, word)) return kind;
  return FieldKind::kOther;
}

}  // namespace

int ReportShape::FindBand(std::string_view name) const {
  return FindByName(bands, name, [](const BandShape& b) -> const std::string& { return b.name; });
}

int ReportShape::FindField(int band, std::string_view name) const {
  if (band < 0 || band >= static_cast<int>(bands.size())) return -1;
  return FindByName(bands[band].fields, name,
                    [](const FieldShape& f) -> const std::string& { return f.name; });
}

int ReportShape::ReportDetail() const {
  for (std::size_t i = 0; i < bands.size(); ++i)
    if (bands[i].kind == BandKind::kDetail) return static_cast<int>(i);
  return -1;
}

// band must be a valid index, as it is used here without a check.
std::vector<int> ReportShape::FollowersOf(int band) const {
  // A band's own sub-details run right after it prints; those whose master
  // is the report run after the report's detail band and its own ones.
  std::vector<int> followers;
  const bool reportDetail = band == ReportDetail();
  // Two passes put the band's own sub-details ahead of the report's. With bands 0 D (the report
  // detail), 1 A (master the report) and 2 B (master D), the followers of 0 are 2, then 1.
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < bands.size(); ++i) {
      const BandShape& b = bands[i];
      if (b.kind != BandKind::kSubDetail) continue;
      if (pass == 0 ? b.master == bands[band].name && !b.name.empty()
                    : reportDetail && b.master == kReportMaster)
        followers.push_back(static_cast<int>(i));
    }
  return followers;
}

ReportShape ReadReportShape(std::string_view description) {
  ReportShape shape;
  bool inBands = false;
  while (!description.empty()) {
    const std::size_t end = description.find('\n');
    std::string_view line = description.substr(0, end);
    // A last line without a newline leaves end at npos. Adding 1 to that would wrap to 0 and read
    // the same text again without end.
    description = end == std::string_view::npos ? std::string_view() : description.substr(end + 1);
    if (line == "Bandas:") {
      inBands = true;
      continue;
    }
    if (!inBands) continue;
    if (!StartsWith(line, "  ")) break;  // the notes, or where reading ended
    std::string name;
    std::string_view rest;
    std::size_t index = 0;
    if (StartsWith(line, kFieldIndent)) {
      // A field line ahead of any band, or one that does not split into its parts, is passed over.
      if (!shape.bands.empty() && SplitEntry(line, index, name, rest)) {
        auto& fields = shape.bands.back().fields;
        CheckPlace(index, fields.size());
        fields.push_back(FieldShape{name, FieldKindOf(rest)});
      }
    } else if (StartsWith(line, kBandIndent) && SplitEntry(line, index, name, rest)) {
      CheckPlace(index, shape.bands.size());
      BandShape band{name, BandKindOf(rest), {}, {}};
      if (band.kind == BandKind::kSubDetail) band.master = MasterOf(rest);
      shape.bands.push_back(std::move(band));
    }
  }
  return shape;
}

}  // namespace kolvex::tool
