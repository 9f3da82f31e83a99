#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kolvex {

enum class QrMode : uint8_t { Numeric, Alphanumeric, Byte };

// A run of the input's bytes encoded in one mode.
struct QrSegment {
  QrMode Mode = QrMode::Byte;
  std::size_t Begin = 0;
  std::size_t Length = 0;
  bool operator==(const QrSegment&) const = default;
};

// Bits of a segment's character count indicator, which grow with the version.
int QrCountBits(QrMode mode, int version);

// The segmentation of bytes with the shortest bit stream for version's count
// indicators; empty for no bytes.
std::vector<QrSegment> SegmentQr(std::string_view bytes, int version);

// Bits of the ECI header (none when eci is negative) and of the segments'
// headers and data, without terminator and padding.
std::size_t QrStreamBits(std::span<const QrSegment> segments, int version, int eci);

// The data codewords: the ECI header, every segment, the terminator, and
// padding up to capacity codewords. The stream must fit (QrStreamBits <= 8 *
// capacity).
std::vector<uint8_t> QrDataCodewords(std::string_view bytes, std::span<const QrSegment> segments,
                                     int version, int eci, int capacity);

}  // namespace kolvex
