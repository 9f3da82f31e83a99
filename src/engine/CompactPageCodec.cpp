// A page is its width, length and item count, then each item as a header
// varint, (mask << 3) | tag, and the fields the mask does not mark as equal
// to the previous item of that kind on the page:
//   number   varint: 0 and the float64 bits, or the table index + 1
//   string   varint length and the bytes
//   font, pen, unsigned   varint index or value; signed zigzag; byte raw
//   picture  varint: 0 none, or the table index + 1
// Mask bit i stands for the record's field i (i < kSlots); strings are
// always written.
#include "engine/CompactPageCodec.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "engine/KolvexError.h"
#include "engine/PageFields.h"

namespace kolvex {
namespace {

constexpr unsigned kTagBits = 3;

[[noreturn]] void ThrowForeignBytes() {
  throw KolvexError("ERROR: Fallo interno: una pagina compacta no se puede leer");
}

uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

}  // namespace

// The Out of the shared field order (PageFields.h).
class CompactPageCodec::Writer {
 public:
  // previous: null for the page's own fields.
  Writer(CompactPageCodec& codec, ByteWriter& out, Previous* previous)
      : codec_(codec), out_(out), previous_(previous) {}

  void Number(double value) {
    if (Same(Bits(value))) return;
    const uint64_t index = codec_.NumberIndex(value);
    out_.Varint(index);
    if (index == 0) out_.Float64(value);
  }
  void String(const std::string& text) {
    ++field_;
    out_.Varint(text.size());
    out_.Raw(text);
  }
  void Font(const PageFont& font) {
    const uint64_t index = codec_.FontIndex(font);
    if (!Same(index)) out_.Varint(index);
  }
  void Pen(const PenSpec& pen) {
    const uint64_t index = codec_.PenIndex(pen);
    if (!Same(index)) out_.Varint(index);
  }
  void Picture(const std::shared_ptr<const TPicture>& picture) {
    const uint64_t index = codec_.PictureIndex(picture);
    if (!Same(index)) out_.Varint(index);
  }
  void Byte(uint8_t value) {
    if (!Same(value)) out_.Byte(value);
  }
  void Unsigned(uint64_t value) {
    if (!Same(value)) out_.Varint(value);
  }
  void Signed(int64_t value) {
    if (!Same(static_cast<uint64_t>(value))) out_.Zigzag(value);
  }
  void Blob(std::span<const uint8_t> bytes) {
    ++field_;
    out_.Framed(bytes);
  }
  template <class Fields>
  void Record(page_fields::ItemTag tag, Fields&& put) {
    const auto kind = static_cast<std::size_t>(tag);
    Previous& previous = codec_.previous_[kind];
    ByteWriter& fields = codec_.record_;
    fields.Clear();
    Writer record(codec_, fields, &previous);
    put(record);
    previous.count = std::min(record.field_, kSlots);
    out_.Varint(record.mask_ << kTagBits | kind);
    out_.Raw(fields.Bytes());
  }

 private:
  // Whether the field equals the previous item's; remembers it.
  bool Same(uint64_t value) {
    const std::size_t field = field_++;
    if (!previous_ || field >= kSlots) return false;
    uint64_t& slot = previous_->fields[field];
    if (field < previous_->count && slot == value) {
      mask_ |= uint64_t{1} << field;
      return true;
    }
    slot = value;
    return false;
  }

  CompactPageCodec& codec_;
  ByteWriter& out_;
  Previous* previous_;
  std::size_t field_ = 0;
  uint64_t mask_ = 0;
};

// The In of the shared field order, mirroring the writer call for call.
class CompactPageCodec::Reader {
 public:
  Reader(const CompactPageCodec& codec, ByteReader& in, Previous* previous, uint64_t mask)
      : codec_(codec), in_(in), previous_(previous), mask_(mask) {}

  double Number() {
    uint64_t bits = 0;
    if (Known(bits)) return std::bit_cast<double>(bits);
    const uint64_t index = in_.Varint();
    const double value = index == 0 ? in_.Float64() : codec_.NumberAt(index);
    Remember(Bits(value));
    return value;
  }
  void String(std::string& text) {
    ++field_;
    const auto bytes = in_.Raw(in_.Varint());
    text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void Font(PageFont& font) { font = codec_.FontAt(Value()); }
  void Pen(PenSpec& pen) { pen = codec_.PenAt(Value()); }
  void Picture(std::shared_ptr<const TPicture>& picture) { picture = codec_.PictureAt(Value()); }
  TColor Color() { return static_cast<TColor>(Value()); }
  uint8_t Byte() {
    uint64_t value = 0;
    if (Known(value)) return static_cast<uint8_t>(value);
    const uint8_t read = in_.Byte();
    Remember(read);
    return read;
  }
  bool Flag() { return Byte() != 0; }
  template <class Enum>
  Enum Enumeration(Enum) {
    return static_cast<Enum>(Byte());
  }
  std::size_t Count(std::size_t) {
    const uint64_t count = Value();
    // Every element but those of the remembered fields takes a byte at least.
    if (count > in_.Remaining() + kSlots) ThrowForeignBytes();
    return static_cast<std::size_t>(count);
  }
  int Whole() {
    const uint64_t value = Value();
    if (value > static_cast<uint64_t>(std::numeric_limits<int>::max())) ThrowForeignBytes();
    return static_cast<int>(value);
  }
  bool More() const { return true; }

 private:
  // A varint field, or the previous item's.
  uint64_t Value() {
    uint64_t value = 0;
    if (Known(value)) return value;
    value = in_.Varint();
    Remember(value);
    return value;
  }
  bool Known(uint64_t& value) {
    if (!previous_ || field_ >= kSlots || !(mask_ >> field_ & 1)) return false;
    value = previous_->fields[field_++];
    return true;
  }
  void Remember(uint64_t value) {
    if (previous_ && field_ < kSlots) previous_->fields[field_] = value;
    ++field_;
  }

 public:
  std::size_t Fields() const { return field_; }

 private:
  const CompactPageCodec& codec_;
  ByteReader& in_;
  Previous* previous_;
  uint64_t mask_;
  std::size_t field_ = 0;
};

void CompactPageCodec::StartPage() {
  for (Previous& previous : previous_) previous.count = 0;
}

void CompactPageCodec::Encode(const Page& page, ByteWriter& out) {
  StartPage();
  Writer writer(*this, out, nullptr);
  page_fields::PutFields(writer, page);
}

void CompactPageCodec::Decode(std::span<const uint8_t> bytes, Page& page) {
  ByteReader in(bytes);
  Reader reader(*this, in, nullptr, 0);
  page.WidthMM = reader.Number();
  page.LengthMM = reader.Number();
  page.Items.resize(reader.Count(1));
  StartPage();
  for (PageItem& item : page.Items) {
    const uint64_t header = in.Varint();
    const uint64_t tag = header & ((1u << kTagBits) - 1);
    if (tag == 0 || tag >= kKinds) ThrowForeignBytes();
    Previous& previous = previous_[tag];
    const uint64_t mask = header >> kTagBits;
    // Only fields the previous item of the kind had can be the same as its.
    if (previous.count < kSlots && mask >> previous.count != 0) ThrowForeignBytes();
    Reader record(*this, in, &previous, mask);
    page_fields::GetItem(record, tag, item);
    previous.count = std::min(record.Fields(), kSlots);
  }
  if (!in.AtEnd()) ThrowForeignBytes();
}

uint64_t CompactPageCodec::NumberIndex(double value) {
  const uint64_t bits = Bits(value);
  if (const auto it = numberIndex_.find(bits); it != numberIndex_.end()) return it->second + 1;
  if (numbers_.size() >= kMaxNumbers) return 0;
  const auto index = static_cast<uint32_t>(numbers_.size());
  numbers_.push_back(value);
  numberIndex_.emplace(bits, index);
  return index + 1;
}

double CompactPageCodec::NumberAt(uint64_t index) const {
  if (index == 0 || index > numbers_.size()) ThrowForeignBytes();
  return numbers_[index - 1];
}

uint64_t CompactPageCodec::FontIndex(const PageFont& font) {
  const std::tuple<const std::string&, uint64_t, uint8_t> key{font.Family, Bits(font.SizePt),
                                                              font.Style};
  if (const auto it = fontIndex_.find(key); it != fontIndex_.end()) return it->second;
  const auto index = static_cast<uint32_t>(fonts_.size());
  fonts_.push_back(font);
  fontIndex_.emplace(FontKey{font.Family, Bits(font.SizePt), font.Style}, index);
  return index;
}

const PageFont& CompactPageCodec::FontAt(uint64_t index) const {
  if (index >= fonts_.size()) ThrowForeignBytes();
  return fonts_[index];
}

uint64_t CompactPageCodec::PenIndex(const PenSpec& pen) {
  const PenKey key{static_cast<uint8_t>(pen.Style), Bits(pen.WidthMM), pen.Color};
  const auto [it, added] = penIndex_.try_emplace(key, static_cast<uint32_t>(pens_.size()));
  if (added) pens_.push_back(pen);
  return it->second;
}

const PenSpec& CompactPageCodec::PenAt(uint64_t index) const {
  if (index >= pens_.size()) ThrowForeignBytes();
  return pens_[index];
}

uint64_t CompactPageCodec::PictureIndex(const std::shared_ptr<const TPicture>& picture) {
  if (!picture) return 0;
  const auto [it, added] =
      pictureIndex_.try_emplace(picture.get(), static_cast<uint32_t>(pictures_.size()));
  if (added) pictures_.push_back(picture);
  return it->second + 1;
}

const std::shared_ptr<const TPicture>& CompactPageCodec::PictureAt(uint64_t index) const {
  static const std::shared_ptr<const TPicture> none;
  if (index == 0) return none;
  if (index > pictures_.size()) ThrowForeignBytes();
  return pictures_[index - 1];
}

}  // namespace kolvex
