#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BarcodeType.h"

namespace kolvex {

// A barcode as the painter needs it, independent of any device. Every width and
// position is counted in half-modules (a module is the narrow element's width),
// so that the 2.5:1 wide elements of Code 39 and Interleaved 2 of 5 are exact.
inline constexpr int kHalfModulesPerModule = 2;

// How far a bar reaches down the symbol's height.
enum class BarKind : uint8_t {
  kNormal,  // full height; with TextPlacement::kBetweenGuards it stops above the text
  kGuard,   // EAN/UPC guard bar: reaches down beside the human-readable digits
  kShort,   // POSTNET short bar: the lower kPostnetShortBarRatio of the height
};

// POSTNET: a short bar is 0.050 in of a 0.125 in tall bar.
inline constexpr double kPostnetShortBarRatio = 0.4;

enum class TextPlacement : uint8_t {
  kNone,           // no human-readable text
  kBelowBars,      // under the bars, which keep their full height
  kBetweenGuards,  // EAN/UPC: on the guard bars' level, in the room left by shorter bars
};

// One piece of human-readable text, centred between Left and Right (half-modules
// from the start of the left quiet zone). Bytes of the input's code page.
struct BarcodeText {
  std::string Text;
  int Left = 0;
  int Right = 0;
};

// Why a value was not encoded, for the host's warning.
enum class BarcodeRefusal : uint8_t {
  kNone,        // encoded, or nothing was given
  kCharacter,   // a character the symbology has no code for
  kLength,      // a number of characters the symbology does not take
  kCheckDigit,  // the check digit given is not the value's
  kTooLong,     // more than the largest symbol holds
  kOther,       // refused for a reason the encoder did not tell
};

struct BarcodeSymbol {
  bool Valid = false;  // false: the value is not encodable; draw nothing
  BarcodeRefusal Refusal = BarcodeRefusal::kNone;
  // Bar, space, bar, ... widths in half-modules, first and last a bar.
  std::vector<uint8_t> Widths;
  std::vector<BarKind> Bars;  // one per bar: Bars[i] is the bar of Widths[2 * i]
  int QuietLeft = 0;          // half-modules of white before the first bar
  int QuietRight = 0;         // and after the last
  TextPlacement Placement = TextPlacement::kNone;
  std::vector<BarcodeText> Texts;
  // Symbol characters drawn, start, stop and check characters included; AutoWidth
  // gives the control CharWidth pixels for each.
  int CharacterPositions = 0;

  int BarsWidth() const;   // first bar to last bar
  int TotalWidth() const;  // quiet zones included
};

// An invalid symbol that says why.
inline BarcodeSymbol Refused(BarcodeRefusal why) {
  BarcodeSymbol symbol;
  symbol.Refusal = why;
  return symbol;
}

BarcodeSymbol EncodeBarcode(TBarType type, std::string_view text);

// For a value refused for a character (kCharacter): the offset of its first
// character that the symbology (a QR code: the code page) has no code for,
// taken alone; npos when none is.
std::size_t RefusedCharacter(TBarType type, std::string_view text);

// Character positions of text's code, 0 when it is not encodable.
int CharacterPositions(TBarType type, std::string_view text);

}  // namespace kolvex
