#include "engine/SavedReportReader.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <vector>

#include "engine/KolvexError.h"
#include "engine/SavedReport.h"
#include "engine/SavedReportBytes.h"
#include "engine/SavedReportDecoder.h"
#include "engine/SavedReportEnvelope.h"
#include "engine/SavedReportFormat.h"
#include "engine/SavedReportStream.h"

namespace kolvex {
namespace {

// Where each table section's payload lies, as the first pass found it.
struct Extent {
  uint64_t offset = 0;
  uint64_t length = 0;
  bool operator==(const Extent&) const = default;
};
using TableExtents = std::array<std::optional<Extent>, ReportDecoder::kTableSections>;

struct SectionHead {
  uint64_t tag = 0;
  Extent payload;
};

// A section's tag and length; the length is checked against the bytes left.
SectionHead NextSection(ReportStream& in) {
  SectionHead head;
  head.tag = in.Varint();
  head.payload.length = in.Varint();
  head.payload.offset = in.Position();
  if (head.payload.length > in.Left()) ThrowCorruptReport("una longitud sale del archivo");
  return head;
}

// The first pass: every byte through the checksum, and the sections split.
// A damaged split is told only once the checksum is known good, as it
// would be of the same bytes in memory.
TableExtents CheckWhole(ReportSource& source, ReportStream& in, uint32_t& crc) {
  const uint64_t size = source.Size();
  std::array<uint8_t, kvx::kHeaderSize> head{};
  CheckHeader(std::span(head).first(source.ReadAt(0, head)), size);

  TableExtents tables;
  std::exception_ptr damage;
  in.Skip(kvx::kHeaderSize);
  try {
    while (in.Left() > 0) {
      const SectionHead section = NextSection(in);
      if (const auto slot = ReportDecoder::TableSlot(section.tag)) {
        if (tables[*slot]) ThrowCorruptReport("una seccion repetida");
        tables[*slot] = section.payload;
      }
      in.Skip(section.payload.length);
    }
  } catch (const KolvexError&) {
    damage = std::current_exception();
  }
  in.SkipToEnd();

  std::array<uint8_t, kvx::kChecksumSize> trailer{};
  if (source.ReadAt(size - kvx::kChecksumSize, trailer) < trailer.size()) ThrowChecksumMismatch();
  if (ByteReader(trailer).Uint32() != in.Crc()) ThrowChecksumMismatch();
  if (damage) std::rethrow_exception(damage);
  crc = in.Crc();
  return tables;
}

// The second pass, from the first byte again.
class PageReader {
 public:
  PageReader(ReportSource& source, ReportStream& in, const TableExtents& tables, uint32_t crc)
      : source_(source), in_(in), tables_(tables), crc_(crc) {}

  DocumentTotals Read(const std::function<void(Page&& page)>& take) {
    in_.Restart();
    Checked([&] { in_.Skip(kvx::kHeaderSize); });
    std::optional<DocumentTotals> totals;
    while (in_.Left() > 0) {
      const SectionHead section = Checked([&] { return NextSection(in_); });
      if (const auto slot = ReportDecoder::TableSlot(section.tag)) {
        Checked([&] { KeepTable(*slot, section.payload); });
      } else if (section.tag == static_cast<uint64_t>(kvx::Section::Page)) {
        if (!totals) totals = Checked([&] { return BuildTables(); });
        take(
            Checked([&] { return decoder_.DecodePage(in_.Bytes(section.payload.length, page_)); }));
      } else {
        Checked([&] { in_.Skip(section.payload.length); });  // a section of a later version
      }
    }
    if (!totals) totals = Checked([&] { return BuildTables(); });
    if (in_.Crc() != crc_) ThrowChecksumMismatch();
    return *totals;
  }

 private:
  // Damage found now is change since the first pass, unless the bytes are
  // still those it checked: then it is the damage the same bytes in memory
  // show. What `take` throws passes as it is.
  template <class Step>
  auto Checked(Step step) -> decltype(step()) {
    try {
      return step();
    } catch (const KolvexError&) {
      in_.SkipToEnd();
      if (in_.Crc() != crc_) ThrowChecksumMismatch();
      throw;
    }
  }

  void KeepTable(std::size_t slot, const Extent& payload) {
    if (tables_[slot] != payload) ThrowChecksumMismatch();
    if (!decoder_.Kept(slot)) {
      decoder_.Keep(slot, in_.Bytes(payload.length, tableBytes_[slot]));
      return;
    }
    // Read ahead for a page before it: the same bytes again, or a change.
    const auto again = in_.Bytes(payload.length, page_);
    const auto kept = decoder_.KeptBytes(slot);
    if (!std::equal(again.begin(), again.end(), kept.begin(), kept.end())) ThrowChecksumMismatch();
  }

  // At the first page, every table: those that lie after it are read ahead.
  DocumentTotals BuildTables() {
    for (std::size_t slot = 0; slot < tables_.size(); ++slot) {
      if (!tables_[slot] || decoder_.Kept(slot)) continue;
      std::vector<uint8_t>& bytes = tableBytes_[slot];
      bytes.resize(AllocatableBytes(tables_[slot]->length));
      if (source_.ReadAt(tables_[slot]->offset, bytes) < bytes.size()) ThrowChecksumMismatch();
      decoder_.Keep(slot, bytes);
    }
    return decoder_.Build();
  }

  ReportSource& source_;
  ReportStream& in_;
  const TableExtents& tables_;
  const uint32_t crc_;
  ReportDecoder decoder_;
  std::array<std::vector<uint8_t>, ReportDecoder::kTableSections> tableBytes_;
  std::vector<uint8_t> page_;  // one page's bytes, reused
};

}  // namespace

DocumentTotals ReadReport(ReportSource& source, const std::function<void(Page&& page)>& take) {
  const uint64_t size = source.Size();
  ReportStream in(source, size < kvx::kChecksumSize ? 0 : size - kvx::kChecksumSize);
  uint32_t crc = 0;
  const TableExtents tables = CheckWhole(source, in, crc);
  return PageReader(source, in, tables, crc).Read(take);
}

DocumentTotals DecodeReport(std::span<const uint8_t> bytes,
                            const std::function<void(Page&& page)>& take) {
  MemoryReportSource source(bytes);
  return ReadReport(source, take);
}

SavedDocument DecodeReport(std::span<const uint8_t> bytes) {
  SavedDocument document;
  document.Totals =
      DecodeReport(bytes, [&document](Page&& page) { document.Pages.push_back(std::move(page)); });
  return document;
}

}  // namespace kolvex
