/*
 * Writes and reads the basic values of a saved report, least significant byte first. The larger
 * reads are all built on ByteReader's Byte and Raw, so the end checks in those two cover every
 * read. Varint32 and Count add limits on the value itself.
 */
#include "engine/SavedReportBytes.h"

#include <bit>
#include <limits>

#include "engine/KolvexError.h"

namespace kolvex {

void ThrowCorruptReport(const std::string& detail) {
  throw KolvexError("ERROR: Informe guardado corrupto: " + detail);
}

void ByteWriter::Uint16(uint16_t value) {
  Byte(static_cast<uint8_t>(value));
  Byte(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::Uint32(uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) Byte(static_cast<uint8_t>(value >> shift));
}

void ByteWriter::Float64(double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  for (int shift = 0; shift < 64; shift += 8) Byte(static_cast<uint8_t>(bits >> shift));
}

// Seven bits go out per byte, lowest first, with the high bit set on all but the last: 300 becomes
// AC 02.
void ByteWriter::Varint(uint64_t value) {
  while (value >= 0x80) {
    Byte(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  Byte(static_cast<uint8_t>(value));
}

// Moves the sign into the lowest bit so that small negative numbers stay short: 3 becomes 6 and -3
// becomes 5.
void ByteWriter::Zigzag(int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  Varint((bits << 1) ^ (value < 0 ? ~uint64_t{0} : 0));
}

void ByteWriter::Raw(std::span<const uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ByteWriter::Raw(std::string_view text) {
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void ByteWriter::Framed(std::span<const uint8_t> payload) {
  Varint(payload.size());
  Raw(payload);
}

void ByteWriter::Record(uint64_t tag, const ByteWriter& payload) {
  Varint(tag);
  Framed(payload);
}

uint8_t ByteReader::Byte() {
  if (AtEnd()) ThrowCorruptReport("un registro termina antes de tiempo");
  return bytes_[pos_++];
}

uint16_t ByteReader::Uint16() {
  // Read in its own statement because the operands of | have no fixed order of evaluation.
  const uint16_t low = Byte();
  return static_cast<uint16_t>(low | (Byte() << 8));
}

uint32_t ByteReader::Uint32() {
  uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) value |= uint32_t{Byte()} << shift;
  return value;
}

double ByteReader::Float64() {
  uint64_t bits = 0;
  for (int shift = 0; shift < 64; shift += 8) bits |= uint64_t{Byte()} << shift;
  return std::bit_cast<double>(bits);
}

// Joins groups of seven bits until a byte has its high bit clear: AC 02 gives 44 + (2 << 7) = 300.
// It reads ten bytes at most.
uint64_t ByteReader::Varint() {
  uint64_t value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    const uint8_t b = Byte();
    // The tenth byte may carry only the top bit of 64.
    if (shift == 63 && b > 1) break;
    value |= uint64_t{b & 0x7Fu} << shift;
    if ((b & 0x80) == 0) return value;
  }
  ThrowCorruptReport("un numero entero demasiado largo");
}

uint32_t ByteReader::Varint32() {
  const uint64_t value = Varint();
  if (value > std::numeric_limits<uint32_t>::max()) {
    ThrowCorruptReport("un numero entero fuera de rango");
  }
  return static_cast<uint32_t>(value);
}

// Undoes Zigzag: 5 is odd with magnitude 2, and ~2 is -3; 6 is even and gives 3.
int32_t ByteReader::Zigzag32() {
  const uint32_t bits = Varint32();
  const uint32_t magnitude = bits >> 1;
  return (bits & 1) ? static_cast<int32_t>(~magnitude) : static_cast<int32_t>(magnitude);
}

std::span<const uint8_t> ByteReader::Raw(uint64_t count) {
  // Compared with what remains rather than added to pos_, so a huge count cannot wrap round and
  // pass.
  if (count > Remaining()) ThrowCorruptReport("una longitud sale del archivo");
  const auto start = pos_;
  pos_ += static_cast<std::size_t>(count);
  return bytes_.subspan(start, static_cast<std::size_t>(count));
}

ByteReader ByteReader::Framed() {
  const uint64_t length = Varint();
  return ByteReader(Raw(length));
}

std::size_t ByteReader::Count(std::size_t minBytesEach) {
  const uint64_t count = Varint();
  // Dividing avoids the overflow a product could have; minBytesEach must not be zero. With 20
  // bytes left and 8 per entry, a count of 3 is refused.
  if (count > Remaining() / minBytesEach) ThrowCorruptReport("un numero de elementos imposible");
  return static_cast<std::size_t>(count);
}

}  // namespace kolvex
