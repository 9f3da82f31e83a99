#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Layout of a saved report (.kvx):
//
//   magic (8 bytes) · major version (u16) · minor version (u16)
//   sections: tag (varint) · length (varint) · payload
//   CRC-32 (u32) of every byte before it
//
// Integers are little-endian, counts and indexes LEB128 varints, signed
// values zigzag varints. Lengths are float64 bits kept once in a table of
// numbers and referred to by index, so they come back exactly and the many
// repeated ones (columns, row positions, widths) cost a byte or two. Strings,
// fonts, pens and pictures have tables of their own, most used entries first.
//
// Growing the format: a new field goes at the end of its record and a reader
// takes it only when the record still has bytes; a new section or item kind
// gets a new tag, which older readers skip. Both only raise the minor
// version. Anything an older reader would misread, such as a new value of an
// enumeration, raises the major version.
namespace kolvex::kvx {

// As PNG's signature: a non-ASCII first byte, and line-end bytes that show a
// transfer in text mode.
inline constexpr std::array<uint8_t, 8> kMagic = {0x89, 'K', 'V', 'X', '\r', '\n', 0x1A, '\n'};
inline constexpr uint16_t kMajorVersion = 1;
inline constexpr uint16_t kMinorVersion = 1;  // 1.1: barcodes' grids and texts
inline constexpr std::size_t kHeaderSize = kMagic.size() + 4;
inline constexpr std::size_t kChecksumSize = 4;

enum class Section : uint8_t {
  Totals = 1,    // detail count, page count (zigzag)
  Numbers = 2,   // count, float64 each
  Strings = 3,   // count, length-prefixed UTF-8 each
  Fonts = 4,     // count, length-prefixed entries: family, size, style
  Pens = 5,      // count, length-prefixed entries: style, width, colour
  Pictures = 6,  // count, length-prefixed entries: format, width, height, bytes
  Page = 16,     // width, length, item count, item records
};

enum class ItemTag : uint8_t { Text = 1, Line = 2, Rect = 3, Ellipse = 4, Image = 5, Bars = 6 };

// Picture references count from 1; 0 is an image item without a picture.
inline constexpr uint64_t kNoPicture = 0;

}  // namespace kolvex::kvx
