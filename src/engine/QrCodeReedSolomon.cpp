#include "engine/QrCodeReedSolomon.h"

#include <array>

namespace kolvex {
namespace {

struct GaloisField {
  std::array<uint8_t, 512> exp{};  // doubled so that a product needs no modulo
  std::array<int, 256> log{};

  constexpr GaloisField() {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[static_cast<std::size_t>(i)] = static_cast<uint8_t>(x);
      log[static_cast<std::size_t>(x)] = i;
      x <<= 1;
      if (x & 0x100) x ^= 0x11D;
    }
    for (std::size_t i = 255; i < exp.size(); ++i) exp[i] = exp[i - 255];
  }

  constexpr uint8_t Multiply(uint8_t a, uint8_t b) const {
    if (a == 0 || b == 0) return 0;
    return exp[static_cast<std::size_t>(log[a] + log[b])];
  }
};

constexpr GaloisField kField;

// Coefficients of (x - a^0)(x - a^1)...(x - a^(degree-1)) below the leading 1,
// highest power first.
std::vector<uint8_t> Generator(int degree) {
  std::vector<uint8_t> g(static_cast<std::size_t>(degree), 0);
  g.back() = 1;  // the polynomial 1, as the lowest coefficient
  for (int i = 0; i < degree; ++i) {
    const uint8_t root = kField.exp[static_cast<std::size_t>(i)];
    // Multiply by (x + root): shift up one power and add root times the old.
    for (std::size_t j = 0; j < g.size(); ++j) {
      const uint8_t next = j + 1 < g.size() ? g[j + 1] : 0;
      g[j] = kField.Multiply(g[j], root) ^ next;
    }
  }
  return g;
}

}  // namespace

std::vector<uint8_t> QrErrorCorrection(std::span<const uint8_t> data, int eccCount) {
  const std::vector<uint8_t> g = Generator(eccCount);
  std::vector<uint8_t> remainder(g.size(), 0);
  for (uint8_t d : data) {
    const uint8_t factor = d ^ remainder.front();
    for (std::size_t j = 0; j + 1 < remainder.size(); ++j)
      remainder[j] = remainder[j + 1] ^ kField.Multiply(g[j], factor);
    remainder.back() = kField.Multiply(g.back(), factor);
  }
  return remainder;
}

}  // namespace kolvex
