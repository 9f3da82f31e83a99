#include <array>
#include <string>

#include "engine/BarcodeBuilder.h"
#include "engine/BarcodeCheckDigit.h"
#include "engine/BarcodeSymbologies.h"

namespace kolvex {
namespace {

// The five bars of each digit, '1' tall and '0' short (weights 7, 4, 2, 1, 0).
constexpr std::array<std::string_view, 10> kPatterns = {
    "11000", "00011", "00101", "00110", "01001", "01010", "01100", "10001", "10010", "10100",
};

// The module is the bar: 0.020 in bars at a pitch of 0.050 in (20 bars to the inch),
// and a clear zone of at least 1/8 in on each side.
constexpr int kBar = 2;    // half-modules
constexpr int kSpace = 3;  // half-modules
constexpr int kQuietZone = 13;

}  // namespace

BarcodeSymbol EncodePostnet(std::string_view text) {
  // ZIP (5), ZIP+4 (9) or delivery point (11) digits; the check digit is always ours.
  if (!barcode::AllDigits(text)) return Refused(BarcodeRefusal::kCharacter);
  if (text.size() != 5 && text.size() != 9 && text.size() != 11)
    return Refused(BarcodeRefusal::kLength);
  int sum = 0;
  for (char c : text) sum += c - '0';
  const char check = static_cast<char>('0' + (10 - sum % 10) % 10);

  BarcodeBuilder builder(kQuietZone);
  bool first = true;
  auto addBar = [&builder, &first](char tall) {
    if (!first) builder.AddSpace(kSpace);
    first = false;
    builder.AddBar(kBar, tall == '1' ? BarKind::kNormal : BarKind::kShort);
  };
  addBar('1');  // frame bar
  std::string digits = std::string(text) + check;
  for (char digit : digits) {
    for (char tall : kPatterns[digit - '0']) addBar(tall);
  }
  addBar('1');
  // Digits and check digit, with the two frame bars as start and stop.
  return builder.Finish(kQuietZone, TextPlacement::kNone, static_cast<int>(digits.size()) + 2);
}

}  // namespace kolvex
