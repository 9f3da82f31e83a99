#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/KolvexError.h"
#include "engine/PageFields.h"
#include "engine/SavedReport.h"
#include "engine/SavedReportBytes.h"
#include "engine/SavedReportChecksum.h"
#include "engine/SavedReportFormat.h"

namespace kolvex {
namespace {

using kvx::Section;

struct Tables {
  std::vector<double> numbers;
  std::vector<std::string_view> strings;  // in the bytes being read, which outlive the tables
  std::vector<PageFont> fonts;
  std::vector<PenSpec> pens;
  std::vector<std::shared_ptr<const TPicture>> pictures;
};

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
    if (index >= tableSize) ThrowCorruptReport("una referencia fuera de su tabla");
    return static_cast<std::size_t>(index);
  }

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

std::shared_ptr<const TPicture> GetPicture(FieldReader& in) {
  auto picture = std::make_shared<TPicture>();
  picture->Format = in.Enumeration(PictureFormat::Jpeg);
  picture->Width = in.Bytes().Zigzag32();
  picture->Height = in.Bytes().Zigzag32();
  ByteReader data = in.Bytes().Framed();
  const auto bytes = data.Raw(data.Remaining());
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
  const std::size_t count = in.Count(kMinItemBytes);
  for (std::size_t i = 0; i < count; ++i) {
    const uint64_t tag = in.Varint();
    ByteReader record = in.Framed();
    FieldReader itemFields(record, tables);
    PageItem item;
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
  const std::size_t count = in.Count(8);
  numbers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) numbers.push_back(in.Float64());
  return numbers;
}

std::vector<std::string_view> GetStrings(ByteReader in) {
  std::vector<std::string_view> strings;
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

// The sections of the body by kind, before any is read, so that the tables
// can be read in the order their entries refer to each other.
struct Sections {
  std::optional<ByteReader> totals, numbers, strings, fonts, pens, pictures;
  std::vector<ByteReader> pages;
};

Sections SplitSections(ByteReader body) {
  Sections sections;
  auto once = [](std::optional<ByteReader>& slot, ByteReader payload) {
    if (slot) ThrowCorruptReport("una seccion repetida");
    slot = payload;
  };
  while (!body.AtEnd()) {
    const uint64_t tag = body.Varint();
    ByteReader payload = body.Framed();
    switch (tag) {
      case static_cast<uint64_t>(Section::Totals):
        once(sections.totals, payload);
        break;
      case static_cast<uint64_t>(Section::Numbers):
        once(sections.numbers, payload);
        break;
      case static_cast<uint64_t>(Section::Strings):
        once(sections.strings, payload);
        break;
      case static_cast<uint64_t>(Section::Fonts):
        once(sections.fonts, payload);
        break;
      case static_cast<uint64_t>(Section::Pens):
        once(sections.pens, payload);
        break;
      case static_cast<uint64_t>(Section::Pictures):
        once(sections.pictures, payload);
        break;
      case static_cast<uint64_t>(Section::Page):
        sections.pages.push_back(payload);
        break;
      default:
        break;  // a section of a later version
    }
  }
  return sections;
}

// Magic, version and checksum; the body between header and checksum.
std::span<const uint8_t> CheckEnvelope(std::span<const uint8_t> bytes) {
  const std::size_t magicBytes = std::min(bytes.size(), kvx::kMagic.size());
  if (bytes.empty() ||
      !std::equal(bytes.begin(), bytes.begin() + magicBytes, kvx::kMagic.begin())) {
    throw KolvexError("ERROR: El archivo no es un informe guardado de Kolvex");
  }
  if (bytes.size() < kvx::kHeaderSize + kvx::kChecksumSize) {
    throw KolvexError("ERROR: El informe guardado esta incompleto");
  }
  ByteReader header(bytes.subspan(kvx::kMagic.size(), 4));
  const uint16_t major = header.Uint16();
  const uint16_t minor = header.Uint16();
  if (major > kvx::kMajorVersion) {
    throw KolvexError("ERROR: El informe guardado es de una version posterior (" +
                      std::to_string(major) + "." + std::to_string(minor) +
                      "); esta version lee la " + std::to_string(kvx::kMajorVersion));
  }
  if (major < kvx::kMajorVersion) {
    throw KolvexError("ERROR: Version desconocida de informe guardado (" + std::to_string(major) +
                      ")");
  }
  const std::size_t checked = bytes.size() - kvx::kChecksumSize;
  ByteReader trailer(bytes.subspan(checked));
  if (trailer.Uint32() != Crc32(bytes.first(checked))) {
    throw KolvexError(
        "ERROR: El informe guardado esta incompleto o corrupto (la suma de control no coincide)");
  }
  return bytes.subspan(kvx::kHeaderSize, checked - kvx::kHeaderSize);
}

}  // namespace

DocumentTotals DecodeReport(std::span<const uint8_t> bytes,
                            const std::function<void(Page&& page)>& take) {
  Sections sections = SplitSections(ByteReader(CheckEnvelope(bytes)));

  Tables tables;
  if (sections.numbers) tables.numbers = GetNumbers(*sections.numbers);
  if (sections.strings) tables.strings = GetStrings(*sections.strings);
  // Minimum entry sizes: the length byte and one byte per field.
  if (sections.fonts) tables.fonts = GetEntryTable<PageFont>(*sections.fonts, 4, tables, GetFont);
  if (sections.pens) tables.pens = GetEntryTable<PenSpec>(*sections.pens, 4, tables, GetPen);
  if (sections.pictures) {
    tables.pictures =
        GetEntryTable<std::shared_ptr<const TPicture>>(*sections.pictures, 5, tables, GetPicture);
  }

  const DocumentTotals totals = sections.totals ? GetTotals(*sections.totals) : DocumentTotals{};
  for (const ByteReader& page : sections.pages) take(GetPage(page, tables));
  return totals;
}

SavedDocument DecodeReport(std::span<const uint8_t> bytes) {
  SavedDocument document;
  document.Totals =
      DecodeReport(bytes, [&document](Page&& page) { document.Pages.push_back(std::move(page)); });
  return document;
}

}  // namespace kolvex
