/*
 * Builds a symbol's grid in stages. The constructor draws the fixed patterns and marks their
 * modules in function_; PlaceCodewords then fills the unmarked modules and ApplyMask inverts them,
 * both relying on those marks. DrawFormat writes only to places the constructor has already
 * reserved, so it moves no codeword and the mask never touches it.
 */
#include "engine/QrCodeMatrix.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "engine/QrCodeMask.h"
#include "engine/QrCodeTables.h"

namespace kolvex {
namespace {

// The remainder of value * 2^(degree of generator) divided by generator, over GF(2).
uint32_t BchRemainder(uint32_t value, uint32_t generator) {
  const int degree = std::bit_width(generator) - 1;
  uint32_t r = value << degree;
  // Long division by XOR: each set bit from the top down is cancelled, leaving r below 2^degree.
  // For value 1 and generator 0x537, 0x400 ^ 0x537 leaves 0x137.
  for (int bit = 31; bit >= degree; --bit)
    if ((r >> bit) & 1) r ^= generator << (bit - degree);
  return r;
}

bool Bit(uint32_t value, int i) { return (value >> i) & 1; }

}  // namespace

uint32_t QrFormatBits(QrLevel level, int mask) {
  static constexpr uint32_t kLevelBits[] = {0b01, 0b00, 0b11, 0b10};  // L, M, Q, H
  // The mask fills the low three bits, so it must be 0 to 7 or it would change the level bits.
  const uint32_t data = kLevelBits[static_cast<int>(level)] << 3 | static_cast<uint32_t>(mask);
  // The XOR keeps the field from being all light: data 0 has remainder 0 and would otherwise give
  // 0.
  return (data << 10 | BchRemainder(data, 0x537)) ^ 0x5412;
}

uint32_t QrVersionBits(int version) {
  const auto v = static_cast<uint32_t>(version);
  return v << 12 | BchRemainder(v, 0x1F25);
}

QrMatrix::QrMatrix(int version)
    : size_(QrSize(version)),
      modules_(static_cast<std::size_t>(size_) * size_, 0),
      function_(modules_.size(), 0) {
  // The timing lines run the full width and height; the finders drawn next overwrite their ends.
  for (int i = 0; i < size_; ++i) {
    SetFunction(6, i, i % 2 == 0);
    SetFunction(i, 6, i % 2 == 0);
  }
  DrawFinder(0, 0);
  DrawFinder(size_ - 7, 0);
  DrawFinder(0, size_ - 7);
  const std::vector<int> centres = QrAlignmentCentres(version);
  const int last = centres.empty() ? 0 : centres.back();
  for (int cy : centres)
    for (int cx : centres) {
      // Three of the four corner combinations would land on finders. In version 2 the centres are
      // 6 and 18, so only (18, 18) is drawn.
      const bool underFinder =
          (cx == 6 && cy == 6) || (cx == 6 && cy == last) || (cx == last && cy == 6);
      if (!underFinder) DrawAlignment(cx, cy);
    }
  // Reserve the format information's places; the dark module beside them is fixed.
  for (int i = 0; i < 9; ++i) {
    // Index 6 is where the timing patterns cross this row and column, and they must survive.
    if (i != 6) {
      SetFunction(8, i, false);
      SetFunction(i, 8, false);
    }
  }
  for (int i = 0; i < 8; ++i) {
    SetFunction(size_ - 1 - i, 8, false);
    SetFunction(8, size_ - 1 - i, false);
  }
  // Must follow the loop above, whose last step has just set this same module light.
  SetFunction(8, size_ - 8, true);
  if (version >= 7) DrawVersion(version);
}

void QrMatrix::SetFunction(int x, int y, bool dark) {
  modules_[Index(x, y)] = dark;
  function_[Index(x, y)] = 1;
}

void QrMatrix::DrawFinder(int left, int top) {
  // The 7 x 7 pattern and its light separator, clipped to the symbol.
  for (int dy = -1; dy <= 7; ++dy)
    for (int dx = -1; dx <= 7; ++dx) {
      const int x = left + dx, y = top + dy;
      if (x < 0 || y < 0 || x >= size_ || y >= size_) continue;
      // Distance from the centre as a square ring: 0 and 1 are the dark core, 2 is light, 3 the
      // dark border and 4 the separator.
      const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
      SetFunction(x, y, ring != 2 && ring != 4);
    }
}

void QrMatrix::DrawAlignment(int cx, int cy) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      SetFunction(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
}

void QrMatrix::DrawVersion(int version) {
  const uint32_t bits = QrVersionBits(version);
  for (int i = 0; i < 18; ++i) {
    // The 18 bits fill a 3 x 6 block beside the finder, from (0, size_ - 11) for bit 0 to (5,
    // size_ - 9) for bit 17; the second copy swaps x and y.
    const int a = size_ - 11 + i % 3, b = i / 3;
    SetFunction(b, a, Bit(bits, i));  // lower left
    SetFunction(a, b, Bit(bits, i));  // upper right
  }
}

void QrMatrix::DrawFormat(QrLevel level, int mask) {
  const uint32_t bits = QrFormatBits(level, mask);
  // Around the upper left finder: bits 0 to 7 up column 8, 8 to 14 along row 8.
  for (int i = 0; i < 6; ++i) SetFunction(8, i, Bit(bits, i));
  // Row 6 belongs to the timing pattern, so bit 6 moves on to row 7.
  SetFunction(8, 7, Bit(bits, 6));
  SetFunction(8, 8, Bit(bits, 7));
  SetFunction(7, 8, Bit(bits, 8));
  for (int i = 9; i < 15; ++i) SetFunction(14 - i, 8, Bit(bits, i));
  // The copy: bits 0 to 7 along row 8 from the right, 8 to 14 down column 8.
  for (int i = 0; i < 8; ++i) SetFunction(size_ - 1 - i, 8, Bit(bits, i));
  // Bit 8 lands on row size_ - 7, just below the dark module, which stays untouched.
  for (int i = 8; i < 15; ++i) SetFunction(8, size_ - 15 + i, Bit(bits, i));
}

void QrMatrix::PlaceCodewords(std::span<const uint8_t> codewords) {
  const std::size_t bits = codewords.size() * 8;
  std::size_t i = 0;
  bool upward = true;
  for (int right = size_ - 1; right >= 1; right -= 2) {
    // The size is odd, so right runs through even numbers and meets 6 exactly; from there the
    // pairs are 5 and 4, 3 and 2, 1 and 0.
    if (right == 6) right = 5;  // the vertical timing pattern takes a column of its own
    for (int step = 0; step < size_; ++step) {
      const int y = upward ? size_ - 1 - step : step;
      for (int x = right; x >= right - 1; --x) {
        // A function module is passed over without using up a bit, so the stream continues at the
        // next free module.
        if (function_[Index(x, y)] || i >= bits) continue;
        modules_[Index(x, y)] = (codewords[i / 8] >> (7 - i % 8)) & 1;
        ++i;
      }
    }
    upward = !upward;
  }
}

void QrMatrix::ApplyMask(int mask) {
  for (int y = 0; y < size_; ++y)
    for (int x = 0; x < size_; ++x)
      if (!function_[Index(x, y)] && QrMaskInverts(mask, x, y)) modules_[Index(x, y)] ^= 1;
}

}  // namespace kolvex
