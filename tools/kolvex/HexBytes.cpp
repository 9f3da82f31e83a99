/*
 * Decodes hexadecimal text two digits at a time, giving up on the first character that is not a
 * digit, so no partial result comes back.
 */
#include "HexBytes.h"

namespace kolvex::tool {
namespace {

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> DecodeHexBytes(std::string_view hex) {
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = Digit(hex[i]), low = Digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // For "1B", high is 1 and low is 11, giving 16 + 11 = 27.
    bytes += static_cast<char>(high << 4 | low);
  }
  return bytes;
}

}  // namespace kolvex::tool
