#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/QrCode.h"

namespace kolvex {

// The 15 format bits of a level and mask, BCH code and mask pattern applied.
uint32_t QrFormatBits(QrLevel level, int mask);
// The 18 version bits (versions 7 and up) with their BCH code.
uint32_t QrVersionBits(int version);

// One symbol's modules, with the function patterns kept apart from the
// encoding region that codewords and masks change.
class QrMatrix {
 public:
  // Finders, separators, timing and alignment patterns, version information,
  // and the format information's places (left light until DrawFormat).
  explicit QrMatrix(int version);

  int Size() const { return size_; }
  const std::vector<uint8_t>& Modules() const { return modules_; }

  // Codewords most significant bit first, in the two-column zigzag from the
  // bottom right corner; modules left over (remainder bits) stay light.
  void PlaceCodewords(std::span<const uint8_t> codewords);
  // Inverts the encoding region where the mask pattern says; twice undoes it.
  void ApplyMask(int mask);
  void DrawFormat(QrLevel level, int mask);

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * size_ + x; }
  void SetFunction(int x, int y, bool dark);
  void DrawFinder(int left, int top);
  void DrawAlignment(int cx, int cy);
  void DrawVersion(int version);

  int size_;
  std::vector<uint8_t> modules_;
  std::vector<uint8_t> function_;
};

}  // namespace kolvex
