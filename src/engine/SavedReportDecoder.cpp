/*
 * Turns the section payloads of a saved report into tables, totals and pages. Keep stores the
 * payloads, Build decodes them into tables_, and DecodePage then resolves each page's references
 * against those tables, so Build must come before the first page. FieldReader does the reading
 * field by field and checks indexes, flags and enumeration values before they are used.
 */
#include "engine/SavedReportDecoder.h"

#include <limits>
#include <string>

#include "engine/PageFields.h"
#include "engine/SavedReportBytes.h"

namespace kolvex {
namespace {

using kvx::Section;

using Tables = ReportDecoder::Tables;

// Field reads of one record, resolving table indexes: the In of the shared
// field order (PageFields.h), the mirror of the writer's sinks.
class FieldReader {
 public:
  FieldReader(ByteReader& in, const Tables& tables) : in_(in), tables_(tables) {}

  double Number() { return tables_.numbers[Index(tables_.numbers.size())]; }
  void String(std::string& text) { text = tables_.strings[Index(tables_.strings.size())]; }
  void Font(PageFont& font) { font = tables_.fonts[Index(tables_.fonts.size())]; }
  void Pen(PenSpec& pen) { pen = tables_.pens[Index(tables_.pens.size())]; }
  void Picture(std::shared_ptr<const TPicture>& picture) {
    const uint64_t reference = in_.Varint();
    if (reference == kvx::kNoPicture) {
      picture = nullptr;
      return;
    }
    // References start at 1, so one equal to the table's size is still valid and names the last
    // picture.
    if (reference > tables_.pictures.size()) ThrowCorruptReport("una imagen que no existe");
    picture = tables_.pictures[static_cast<std::size_t>(reference - 1)];
  }
  TColor Color() { return in_.Varint32(); }
  uint8_t Byte() { return in_.Byte(); }
  bool Flag() {
    const uint8_t value = in_.Byte();
    if (value > 1) ThrowCorruptReport("un valor logico desconocido");
    return value == 1;
  }
  // Only the upper bound is checked, so last must be the highest enumerator and the values must
  // run from 0 without gaps.
  template <class Enum>
  Enum Enumeration(Enum last) {
    const uint8_t value = in_.Byte();
    if (value > static_cast<uint8_t>(last))
      ThrowCorruptReport("un valor de enumeracion desconocido");
    return static_cast<Enum>(value);
  }
  std::size_t Count(std::size_t minBytesEach) { return in_.Count(minBytesEach); }
  int Whole() {
    const uint64_t value = in_.Varint();
    // A larger value would not fit the int returned below.
    if (value > static_cast<uint64_t>(std::numeric_limits<int>::max()))
      ThrowCorruptReport("una rejilla de barras desmedida");
    return static_cast<int>(value);
  }
  // Fields a later minor version added follow only in records that still have bytes.
  bool More() const { return !in_.AtEnd(); }
  ByteReader& Bytes() { return in_; }

 private:
  std::size_t Index(std::size_t tableSize) {
    const uint64_t index = in_.Varint();
    // An absent section leaves its table empty, and then every index into it is refused here.
    if (index >= tableSize) ThrowCorruptReport("una referencia fuera de su tabla");
    return static_cast<std::size_t>(index);
  }

  // A reference, not a copy: reads made here advance the caller's reader, which can then go on
  // from the next field.
  ByteReader& in_;
  const Tables& tables_;
};

PageFont GetFont(FieldReader& in) {
  PageFont font;
  page_fields::GetFields(in, font);
  return font;
}

PenSpec GetPen(FieldReader& in) {
  PenSpec pen;
  page_fields::GetFields(in, pen);
  return pen;
}

// The picture is built once and shared by pointer, so items with the same reference get the same
// object.
std::shared_ptr<const TPicture> GetPicture(FieldReader& in) {
  auto picture = std::make_shared<TPicture>();
  picture->Format = in.Enumeration(PictureFormat::Jpeg);
  picture->Width = in.Bytes().Zigzag32();
  picture->Height = in.Bytes().Zigzag32();
  ByteReader data = in.Bytes().Framed();
  const auto bytes = data.Raw(data.Remaining());
  // Copied, so the picture does not depend on the payload staying in memory.
  picture->Bytes.assign(bytes.begin(), bytes.end());
  return picture;
}

// The smallest item record: a tag and an empty length. Whatever follows the
// fields a record's reader knows is skipped with the record.
constexpr std::size_t kMinItemBytes = 2;

Page GetPage(ByteReader in, const Tables& tables) {
  FieldReader fields(in, tables);
  Page page;
  page.WidthMM = fields.Number();
  page.LengthMM = fields.Number();
  // With 10 bytes left, at most 5 items can be claimed.
  const std::size_t count = in.Count(kMinItemBytes);
  for (std::size_t i = 0; i < count; ++i) {
    const uint64_t tag = in.Varint();
    // Framed moves past the whole record at once, so the next item starts in the right place
    // however much of this one is read.
    ByteReader record = in.Framed();
    FieldReader itemFields(record, tables);
    PageItem item;
    // An item that GetItem turns down is left out of the page and reading goes on.
    if (page_fields::GetItem(itemFields, tag, item)) page.Items.push_back(std::move(item));
  }
  return page;
}

// Tables whose entries carry their own length.
template <class Entry, class Get>
std::vector<Entry> GetEntryTable(ByteReader in, std::size_t minEntryBytes, const Tables& tables,
                                 Get get) {
  std::vector<Entry> entries;
  const std::size_t count = in.Count(minEntryBytes);
  // Count has already limited this to what the payload can hold, so a damaged count cannot ask for
  // a huge block.
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    ByteReader entry = in.Framed();
    FieldReader fields(entry, tables);
    entries.push_back(get(fields));
  }
  return entries;
}

std::vector<double> GetNumbers(ByteReader in) {
  std::vector<double> numbers;
  // Each number is a bare float64 of 8 bytes, with no length before it.
  const std::size_t count = in.Count(8);
  numbers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) numbers.push_back(in.Float64());
  return numbers;
}

std::vector<std::string_view> GetStrings(ByteReader in) {
  std::vector<std::string_view> strings;
  // An empty string still takes one byte, its zero length.
  const std::size_t count = in.Count(1);
  strings.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto bytes = in.Raw(in.Varint());
    strings.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return strings;
}

DocumentTotals GetTotals(ByteReader in) {
  DocumentTotals totals;
  totals.DetailCount = in.Zigzag32();
  totals.PageCount = in.Zigzag32();
  return totals;
}

}  // namespace

// Tags 1 to 6 give slots 0 to 5, while a page's tag 16 gives none. This relies on the table
// sections having consecutive tags, Totals first and Pictures last.
std::optional<std::size_t> ReportDecoder::TableSlot(uint64_t tag) {
  if (tag < static_cast<uint64_t>(Section::Totals) ||
      tag > static_cast<uint64_t>(Section::Pictures))
    return std::nullopt;
  return static_cast<std::size_t>(tag - static_cast<uint64_t>(Section::Totals));
}

void ReportDecoder::Keep(std::size_t slot, std::span<const uint8_t> payload) {
  kept_[slot] = payload;
}

DocumentTotals ReportDecoder::Build() {
  auto section = [this](Section kind) -> std::optional<ByteReader> {
    // TableSlot has a value here because Build asks only for table sections.
    const auto& payload = kept_[*TableSlot(static_cast<uint64_t>(kind))];
    if (!payload) return std::nullopt;
    return ByteReader(*payload);
  };
  // Numbers and strings come first because the entries of later tables look them up in tables_
  // while they are being read. A section that was not kept leaves its table empty.
  if (auto in = section(Section::Numbers)) tables_.numbers = GetNumbers(*in);
  if (auto in = section(Section::Strings)) tables_.strings = GetStrings(*in);
  // Minimum entry sizes: the length byte and one byte per field.
  if (auto in = section(Section::Fonts))
    tables_.fonts = GetEntryTable<PageFont>(*in, 4, tables_, GetFont);
  if (auto in = section(Section::Pens))
    tables_.pens = GetEntryTable<PenSpec>(*in, 4, tables_, GetPen);
  // The fifth byte is the length of the picture data, present even when there is none.
  if (auto in = section(Section::Pictures)) {
    tables_.pictures = GetEntryTable<std::shared_ptr<const TPicture>>(*in, 5, tables_, GetPicture);
  }
  const auto totals = section(Section::Totals);
  // Without a totals section the defaults of DocumentTotals stand.
  return totals ? GetTotals(*totals) : DocumentTotals{};
}

// Changes nothing in the decoder, so pages can be decoded in any order and more than once.
Page ReportDecoder::DecodePage(std::span<const uint8_t> payload) const {
  return GetPage(ByteReader(payload), tables_);
}

}  // namespace kolvex
