#pragma once
#include <cstdint>
#include <string>

namespace kolvex {

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Colours are 0x00BBGGRR, red in the lowest byte.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

struct TFont {
  std::string Name = "Arial";
  int Size = 8;  // points
  TColor Color = clBlack;
  uint8_t Style = 0;  // TFontStyle bits

  bool operator==(const TFont&) const = default;
};

constexpr std::size_t kMaxFontName = 31;

}  // namespace kolvex
