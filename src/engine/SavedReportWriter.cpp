// Encoding runs twice over the same field order: once to count what the
// tables hold, once to write the pages with table indexes. Both passes go
// through the same PutFields functions, so they cannot disagree. Each reads
// the pages one at a time; the second hands each page's bytes on as it goes.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "engine/KolvexError.h"
#include "engine/PageFields.h"
#include "engine/SavedReport.h"
#include "engine/SavedReportBytes.h"
#include "engine/SavedReportChecksum.h"
#include "engine/SavedReportFormat.h"

namespace kolvex {
namespace {

using kvx::ItemTag;
using kvx::Section;
using page_fields::PutFields;

// What the tables are handed on in, at most about this many bytes at a time.
constexpr std::size_t kPieceBytes = 64 << 10;

// Distinct values in the order they get their indexes: most used first, so
// the common ones take one-byte varints; ties keep the order of first use,
// so the same pages always give the same bytes.
template <class Key, class Value = Key>
class FrequencyPool {
 public:
  void Count(const Key& key, const Value& value) {
    auto [it, added] = entries_.try_emplace(key, Entry{0, values_.size()});
    if (added) values_.push_back(value);
    ++it->second.uses;
  }

  void Finish() {
    std::vector<Entry*> byUse;
    byUse.reserve(entries_.size());
    for (auto& [key, entry] : entries_) byUse.push_back(&entry);
    std::sort(byUse.begin(), byUse.end(), [](const Entry* a, const Entry* b) {
      return a->uses != b->uses ? a->uses > b->uses : a->firstUse < b->firstUse;
    });
    ordered_.clear();
    ordered_.reserve(byUse.size());
    for (std::size_t i = 0; i < byUse.size(); ++i) {
      ordered_.push_back(values_[byUse[i]->firstUse]);
      byUse[i]->index = i;
    }
  }

  uint64_t IndexOf(const Key& key) const {
    const auto it = entries_.find(key);
    // The counting pass saw every value; a miss is a fault of this writer.
    if (it == entries_.end()) throw KolvexError("ERROR: Fallo interno al guardar el informe");
    return it->second.index;
  }

  const std::vector<Value>& Ordered() const { return ordered_; }

 private:
  struct Entry {
    std::size_t uses = 0;
    std::size_t firstUse = 0;
    std::size_t index = 0;
  };
  std::unordered_map<Key, Entry> entries_;
  std::vector<Value> values_;  // in order of first use
  std::vector<Value> ordered_;
};

// The text of each distinct string, once: a long document's strings are
// most of its size, and the pool keeps them all until the pages are written.
class StringArena {
 public:
  std::string_view Keep(std::string_view text) {
    if (text.size() > kBlock / 4) {  // a long one gets a block of its own
      blocks_.push_back(std::make_unique<char[]>(text.size()));
      std::copy(text.begin(), text.end(), blocks_.back().get());
      return {blocks_.back().get(), text.size()};
    }
    if (blocks_.empty() || free_ < text.size()) {
      current_ = blocks_.emplace_back(std::make_unique<char[]>(kBlock)).get();
      free_ = kBlock;
    }
    char* at = current_ + (kBlock - free_);
    std::copy(text.begin(), text.end(), at);
    free_ -= text.size();
    return {at, text.size()};
  }

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* current_ = nullptr;
  std::size_t free_ = 0;
};

// FrequencyPool's order for strings, in less room and time: a long document
// has millions of distinct ones, all held until its last page is written.
// Open addressing over one list of entries, each slot holding part of its
// string's hash; the list grows in pieces, never copied.
class StringPool {
 public:
  void Count(std::string_view text) {
    if (text.size() > UINT32_MAX) throw KolvexError("ERROR: Texto demasiado largo para guardar");
    const uint64_t hash = std::hash<std::string_view>()(text);
    if (10 * (entries_.size() + 1) > 7 * slots_.size()) Grow();
    Slot& slot = slots_[Find(text, hash)];
    if (slot.Entry == 0) {
      const std::string_view kept = arena_.Keep(text);
      entries_.push_back({kept.data(), static_cast<uint32_t>(kept.size()), 0});
      slot = {static_cast<uint32_t>(hash), static_cast<uint32_t>(entries_.size())};
    }
    uint32_t& uses = entries_[slot.Entry - 1].Count;
    if (uses != UINT32_MAX) ++uses;
  }

  // From here on each entry's count is its place in the order.
  void Finish() {
    order_.resize(entries_.size());
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    // Ties keep the order of first use, which is the entries' own.
    std::stable_sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
      return entries_[a].Count > entries_[b].Count;
    });
    for (uint32_t rank = 0; rank < order_.size(); ++rank) entries_[order_[rank]].Count = rank;
  }

  uint64_t IndexOf(std::string_view text) const {
    // The counting pass saw every value; a miss is a fault of this writer.
    if (slots_.empty()) throw KolvexError("ERROR: Fallo interno al guardar el informe");
    const Slot& slot = slots_[Find(text, std::hash<std::string_view>()(text))];
    if (slot.Entry == 0) throw KolvexError("ERROR: Fallo interno al guardar el informe");
    return entries_[slot.Entry - 1].Count;
  }

  // The strings in their order, once Finish has made it.
  std::size_t Size() const { return order_.size(); }
  std::string_view Ordered(std::size_t rank) const { return entries_[order_[rank]].Text(); }

 private:
  struct Entry {
    const char* Data;  // in the arena
    uint32_t Size;
    uint32_t Count;  // uses, then the place in the order
    std::string_view Text() const { return {Data, Size}; }
  };
  struct Slot {
    uint32_t Hash = 0;
    uint32_t Entry = 0;  // 0: empty; else the entry's place + 1
  };

  // The slot that holds the text, or the empty one where it goes.
  std::size_t Find(std::string_view text, uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.Entry == 0 ||
          (slot.Hash == static_cast<uint32_t>(hash) && entries_[slot.Entry - 1].Text() == text))
        return at;
    }
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.Entry == 0) continue;
      std::size_t at = std::hash<std::string_view>()(entries_[slot.Entry - 1].Text()) & mask;
      while (slots_[at].Entry != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  StringArena arena_;
  std::deque<Entry> entries_;  // in order of first use
  std::vector<Slot> slots_;    // a power of two, at most 70 % full
  std::vector<uint32_t> order_;
};

struct Pools {
  FrequencyPool<uint64_t, double> numbers;  // keyed by bits: -0.0 and NaNs stay apart
  StringPool strings;
  FrequencyPool<std::string, PageFont> fonts;  // keyed by IdentityOf
  FrequencyPool<std::string, PenSpec> pens;
  // By identity; held, so that a page read again names the same picture.
  FrequencyPool<const TPicture*, std::shared_ptr<const TPicture>> pictures;

  void Finish() {
    numbers.Finish();
    strings.Finish();
    fonts.Finish();
    pens.Finish();
    pictures.Finish();
  }
};

// ---- Sinks

// The plain bytes of a value, for telling fonts and pens apart: every field
// that the format stores takes part, with nothing to keep in step by hand.
class IdentitySink {
 public:
  explicit IdentitySink(ByteWriter& out) : out_(out) {}
  void Number(double value) { out_.Float64(value); }
  void String(const std::string& text) { out_.Framed(AsBytes(text)); }
  void Byte(uint8_t value) { out_.Byte(value); }
  void Unsigned(uint64_t value) { out_.Varint(value); }
  void Signed(int64_t value) { out_.Zigzag(value); }

 private:
  static std::span<const uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
  }
  ByteWriter& out_;
};

template <class T>
std::string IdentityOf(const T& value) {
  ByteWriter bytes;
  IdentitySink sink(bytes);
  PutFields(sink, value);
  const auto span = bytes.Bytes();
  return std::string(span.begin(), span.end());
}

class CountingSink {
 public:
  explicit CountingSink(Pools& pools) : pools_(pools) {}
  void Number(double value) { pools_.numbers.Count(std::bit_cast<uint64_t>(value), value); }
  void String(const std::string& text) { pools_.strings.Count(text); }
  void Font(const PageFont& font) {
    PutFields(*this, font);
    // Texts come in runs of one font: its identity is made once a run.
    if (!(font == lastFont_) || identity_.empty()) {
      identity_ = IdentityOf(font);
      lastFont_ = font;
    }
    pools_.fonts.Count(identity_, font);
  }
  void Pen(const PenSpec& pen) {
    PutFields(*this, pen);
    pools_.pens.Count(IdentityOf(pen), pen);
  }
  void Picture(const std::shared_ptr<const TPicture>& picture) {
    if (picture) pools_.pictures.Count(picture.get(), picture);
  }
  void Byte(uint8_t) {}
  void Unsigned(uint64_t) {}
  void Signed(int64_t) {}
  template <class Fields>
  void Record(ItemTag, Fields&& put) {
    put(*this);
  }

 private:
  Pools& pools_;
  PageFont lastFont_;
  std::string identity_;  // lastFont_'s
};

// The index of the last font written: texts come in runs of one font.
struct LastFont {
  bool Known = false;
  PageFont Font;
  uint64_t Index = 0;
};

class WritingSink {
 public:
  WritingSink(ByteWriter& out, const Pools& pools, LastFont& last)
      : out_(out), pools_(pools), last_(last) {}
  void Number(double value) { out_.Varint(pools_.numbers.IndexOf(std::bit_cast<uint64_t>(value))); }
  void String(const std::string& text) { out_.Varint(pools_.strings.IndexOf(text)); }
  void Font(const PageFont& font) {
    if (!last_.Known || !(font == last_.Font)) {
      last_.Index = pools_.fonts.IndexOf(IdentityOf(font));
      last_.Font = font;
      last_.Known = true;
    }
    out_.Varint(last_.Index);
  }
  void Pen(const PenSpec& pen) { out_.Varint(pools_.pens.IndexOf(IdentityOf(pen))); }
  void Picture(const std::shared_ptr<const TPicture>& picture) {
    out_.Varint(picture ? pools_.pictures.IndexOf(picture.get()) + 1 : kvx::kNoPicture);
  }
  void Blob(std::span<const uint8_t> bytes) { out_.Framed(bytes); }
  void Byte(uint8_t value) { out_.Byte(value); }
  void Unsigned(uint64_t value) { out_.Varint(value); }
  void Signed(int64_t value) { out_.Zigzag(value); }
  template <class Fields>
  void Record(ItemTag tag, Fields&& put) {
    ByteWriter payload;
    WritingSink fields(payload, pools_, last_);
    put(fields);
    out_.Record(static_cast<uint64_t>(tag), payload);
  }

 private:
  ByteWriter& out_;
  const Pools& pools_;
  LastFont& last_;
};

// A table of entries that each carry their length, so that entries written
// with more fields than a reader knows can still be read.
template <class T>
void PutEntryTable(ByteWriter& file, Section section, const std::vector<T>& entries,
                   const Pools& pools) {
  ByteWriter table;
  table.Varint(entries.size());
  for (const auto& entry : entries) {
    ByteWriter fields;
    LastFont last;
    WritingSink sink(fields, pools, last);
    if constexpr (std::is_same_v<T, std::shared_ptr<const TPicture>>) {
      PutFields(sink, *entry);
    } else {
      PutFields(sink, entry);
    }
    table.Framed(fields);
  }
  file.Record(static_cast<uint64_t>(section), table);
}

}  // namespace

void EncodeReport(const PageSource& pages, const DocumentTotals& totals,
                  const ReportBytesSink& put) {
  Pools pools;
  CountingSink counter(pools);
  Page page;
  for (std::size_t i = 0; i < pages.Count(); ++i) {
    pages.Read(i, page);
    PutFields(counter, page);
  }
  pools.Finish();

  uint32_t crc = 0;
  auto emit = [&put, &crc](const ByteWriter& bytes) {
    crc = Crc32(bytes.Bytes(), crc);
    put(bytes.Bytes());
  };

  ByteWriter file;
  file.Raw(kvx::kMagic);
  file.Uint16(kvx::kMajorVersion);
  file.Uint16(kvx::kMinorVersion);

  ByteWriter section;
  section.Zigzag(totals.DetailCount);
  section.Zigzag(totals.PageCount);
  file.Record(static_cast<uint64_t>(Section::Totals), section);

  section = ByteWriter();
  section.Varint(pools.numbers.Ordered().size());
  for (double value : pools.numbers.Ordered()) section.Float64(value);
  file.Record(static_cast<uint64_t>(Section::Numbers), section);

  // The strings, most of a long document's bytes, go out in pieces as the
  // record ByteWriter::Record would make of them whole.
  auto varintSize = [](uint64_t value) {
    std::size_t n = 1;
    while (value >= 0x80) value >>= 7, ++n;
    return n;
  };
  uint64_t stringBytes = varintSize(pools.strings.Size());
  for (std::size_t rank = 0; rank < pools.strings.Size(); ++rank) {
    const std::size_t size = pools.strings.Ordered(rank).size();
    stringBytes += varintSize(size) + size;
  }
  file.Varint(static_cast<uint64_t>(Section::Strings));
  file.Varint(stringBytes);
  file.Varint(pools.strings.Size());
  for (std::size_t rank = 0; rank < pools.strings.Size(); ++rank) {
    const std::string_view text = pools.strings.Ordered(rank);
    file.Varint(text.size());
    file.Raw(text);
    if (file.Bytes().size() >= kPieceBytes) {
      emit(file);
      file.Clear();
    }
  }

  PutEntryTable(file, Section::Fonts, pools.fonts.Ordered(), pools);
  PutEntryTable(file, Section::Pens, pools.pens.Ordered(), pools);
  PutEntryTable(file, Section::Pictures, pools.pictures.Ordered(), pools);
  emit(file);

  LastFont last;
  for (std::size_t i = 0; i < pages.Count(); ++i) {
    pages.Read(i, page);
    ByteWriter body;
    WritingSink sink(body, pools, last);
    PutFields(sink, page);
    ByteWriter record;
    record.Record(static_cast<uint64_t>(Section::Page), body);
    emit(record);
  }

  ByteWriter checksum;
  checksum.Uint32(crc);
  put(checksum.Bytes());
}

std::vector<uint8_t> EncodeReport(const PageSource& pages, const DocumentTotals& totals) {
  std::vector<uint8_t> bytes;
  EncodeReport(pages, totals, [&bytes](std::span<const uint8_t> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  });
  return bytes;
}

}  // namespace kolvex
