#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace kolvex {

// The eccCount Reed-Solomon codewords of one block of data codewords, over
// GF(256) with the polynomial x^8 + x^4 + x^3 + x^2 + 1.
std::vector<uint8_t> QrErrorCorrection(std::span<const uint8_t> data, int eccCount);

}  // namespace kolvex
