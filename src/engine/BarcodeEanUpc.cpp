#include <array>
#include <string>

#include "engine/BarcodeBuilder.h"
#include "engine/BarcodeCheckDigit.h"
#include "engine/BarcodeSymbologies.h"

namespace kolvex {
namespace {

constexpr int kModule = kHalfModulesPerModule;
constexpr int kDigitModules = 7;

// Set A (odd parity) of each digit; set C is its complement and set B set C reversed.
constexpr std::array<std::string_view, 10> kSetA = {
    "0001101", "0011001", "0010011", "0111101", "0100011",
    "0110001", "0101111", "0111011", "0110111", "0001011",
};

// Which of the left half's six digits of an EAN-13 take set B, by its first digit.
constexpr std::array<std::string_view, 10> kLeftParity = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
    "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA",
};

constexpr std::string_view kSideGuard = "101";
constexpr std::string_view kCentreGuard = "01010";

std::string DigitModules(char digit, char set) {
  std::string modules(kSetA[digit - '0']);
  if (set == 'A') return modules;
  for (char& m : modules) m = m == '1' ? '0' : '1';
  if (set == 'B') return std::string(modules.rbegin(), modules.rend());
  return modules;
}

// The value completed with its check digit, or empty: digits only, of the full
// length (its check digit verified) or one shorter (the check digit appended).
// A wrong check digit is refused rather than mended: it points at a mistyped code.
std::string Complete(std::string_view text, size_t length, BarcodeRefusal& why) {
  why = BarcodeRefusal::kCharacter;
  if (!barcode::AllDigits(text)) return {};
  if (text.size() + 1 == length) return std::string(text) + barcode::Modulo10CheckDigit(text);
  why = BarcodeRefusal::kLength;
  if (text.size() != length) return {};
  why = BarcodeRefusal::kCheckDigit;
  if (barcode::Modulo10CheckDigit(text.substr(0, length - 1)) != text.back()) return {};
  why = BarcodeRefusal::kNone;
  return std::string(text);
}

struct EanLayout {
  int quietLeft;   // modules
  int quietRight;  // modules
  // Digits shown in the quiet zones (UPC-A), whose symbol characters are drawn as
  // long as the guards.
  bool outerDigits;
};

// Draws the symbol characters of digits (a left half of digits.size() / 2, set by
// parity, and a right half in set C), with the text under each character.
BarcodeSymbol Draw(std::string_view digits, std::string_view parity, const EanLayout& layout,
                   std::string_view leadingText, std::string_view trailingText) {
  const size_t half = digits.size() / 2;
  BarcodeBuilder builder(layout.quietLeft * kModule);
  if (!leadingText.empty()) {
    int right = builder.Position() - kModule;
    builder.AddText(std::string(leadingText), right - kDigitModules * kModule, right);
  }
  builder.AddModules(kSideGuard, BarKind::kGuard);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i == half) builder.AddModules(kCentreGuard, BarKind::kGuard);
    const bool outer = layout.outerDigits && (i == 0 || i + 1 == digits.size());
    const int left = builder.Position();
    builder.AddModules(DigitModules(digits[i], i < half ? parity[i] : 'C'),
                       outer ? BarKind::kGuard : BarKind::kNormal);
    if (!outer) builder.AddText(std::string(1, digits[i]), left, builder.Position());
  }
  builder.AddModules(kSideGuard, BarKind::kGuard);
  if (!trailingText.empty()) {
    int left = builder.Position() + kModule;
    builder.AddText(std::string(trailingText), left, left + kDigitModules * kModule);
  }
  // The two side guards count as the start and stop characters.
  return builder.Finish(layout.quietRight * kModule, TextPlacement::kBetweenGuards,
                        static_cast<int>(digits.size()) + 2);
}

}  // namespace

BarcodeSymbol EncodeEan13(std::string_view text) {
  BarcodeRefusal why;
  std::string digits = Complete(text, 13, why);
  if (digits.empty()) return Refused(why);
  // The first digit has no bars of its own: it selects the left half's parity.
  return Draw(std::string_view(digits).substr(1), kLeftParity[digits[0] - '0'], {11, 7, false},
              digits.substr(0, 1), {});
}

BarcodeSymbol EncodeEan8(std::string_view text) {
  BarcodeRefusal why;
  std::string digits = Complete(text, 8, why);
  if (digits.empty()) return Refused(why);
  return Draw(digits, "AAAA", {7, 7, false}, {}, {});
}

BarcodeSymbol EncodeUpcA(std::string_view text) {
  BarcodeRefusal why;
  std::string digits = Complete(text, 12, why);
  if (digits.empty()) return Refused(why);
  return Draw(digits, kLeftParity[0], {9, 9, true}, digits.substr(0, 1), digits.substr(11));
}

}  // namespace kolvex
