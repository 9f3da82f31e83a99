#include <array>
#include <string>

#include "engine/BarcodeBuilder.h"
#include "engine/BarcodeCheckDigit.h"
#include "engine/BarcodeSymbologies.h"

namespace kolvex {
namespace {

// The five elements of each digit, 'w' wide and 'n' narrow.
constexpr std::array<std::string_view, 10> kPatterns = {
    "nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn",
};

constexpr int kNarrow = 2;  // half-modules
constexpr int kWide = 5;    // 2.5 times narrow
constexpr int kQuietZone = 10 * kHalfModulesPerModule;

int Width(char element) { return element == 'w' ? kWide : kNarrow; }

}  // namespace

BarcodeSymbol EncodeInterleaved2of5(std::string_view text, bool withCheck) {
  // Only digits: a character put in as 0 would print a number nobody gave.
  if (!barcode::AllDigits(text)) return Refused(BarcodeRefusal::kCharacter);
  std::string digits(text);
  // The check digit belongs to the data as given; a leading zero added afterwards
  // to make the count even leaves it unchanged, as it weighs nothing.
  if (withCheck) digits += barcode::Modulo10CheckDigit(digits);
  if (digits.size() % 2 == 1) digits.insert(digits.begin(), '0');

  BarcodeBuilder builder(kQuietZone);
  for (int i = 0; i < 2; ++i) {
    builder.AddBar(kNarrow);
    builder.AddSpace(kNarrow);
  }
  // Each pair: the first digit in the bars, the second in the spaces between them.
  for (size_t i = 0; i < digits.size(); i += 2) {
    std::string_view bars = kPatterns[digits[i] - '0'];
    std::string_view spaces = kPatterns[digits[i + 1] - '0'];
    for (size_t e = 0; e < 5; ++e) {
      builder.AddBar(Width(bars[e]));
      builder.AddSpace(Width(spaces[e]));
    }
  }
  builder.AddBar(kWide);
  builder.AddSpace(kNarrow);
  builder.AddBar(kNarrow);
  builder.AddText(digits, kQuietZone, builder.Position());
  return builder.Finish(kQuietZone, TextPlacement::kBelowBars, static_cast<int>(digits.size()) + 2);
}

}  // namespace kolvex
