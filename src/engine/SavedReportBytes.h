#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kolvex {

// Little-endian integers, LEB128 varints (zigzag for signed ones) and
// length-prefixed blocks: the primitives of the saved-report format.
class ByteWriter {
 public:
  void Byte(uint8_t value) { bytes_.push_back(value); }
  void Uint16(uint16_t value);
  void Uint32(uint32_t value);
  void Float64(double value);  // the IEEE bits, so every value comes back exactly
  void Varint(uint64_t value);
  void Zigzag(int64_t value);
  void Raw(std::span<const uint8_t> bytes);
  void Raw(std::string_view text);
  // Length, then the bytes.
  void Framed(std::span<const uint8_t> payload);
  void Framed(const ByteWriter& payload) { Framed(payload.Bytes()); }
  // Tag, length, then the bytes: a record a reader can skip when the tag is new to it.
  void Record(uint64_t tag, const ByteWriter& payload);

  std::span<const uint8_t> Bytes() const { return bytes_; }
  std::vector<uint8_t> Take() && { return std::move(bytes_); }
  // Empties it and keeps its storage, for the next value.
  void Clear() { bytes_.clear(); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads what ByteWriter wrote from bytes that may be damaged or hostile: every
// read is checked against the end, and a failed check throws KolvexError.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t Byte();
  uint16_t Uint16();
  uint32_t Uint32();
  double Float64();
  uint64_t Varint();
  uint32_t Varint32();
  int32_t Zigzag32();
  std::span<const uint8_t> Raw(uint64_t count);
  // A length-prefixed block, as a reader of its own.
  ByteReader Framed();
  // A count of entries that need at least minBytesEach bytes each; a count
  // that the remaining bytes cannot hold is damage, never an allocation.
  std::size_t Count(std::size_t minBytesEach);

  std::size_t Remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// Throws the KolvexError of a saved report whose content is wrong.
[[noreturn]] void ThrowCorruptReport(const std::string& detail);

}  // namespace kolvex
