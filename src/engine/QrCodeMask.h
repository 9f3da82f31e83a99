#pragma once
#include <cstdint>
#include <span>

namespace kolvex {

inline constexpr int kQrMasks = 8;

// Whether mask pattern 0 to 7 inverts the module of column x and row y.
bool QrMaskInverts(int mask, int x, int y);

// The penalty points of a masked symbol (size x size modules, row by row, 1
// dark): runs of five or more of one colour, 2 x 2 blocks of one colour,
// finder-like 1:1:3:1:1 patterns beside four light modules, and the share of
// dark modules away from one half. The mask with the fewest points is used.
int QrPenalty(std::span<const uint8_t> modules, int size);

}  // namespace kolvex
