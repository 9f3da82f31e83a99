/*
 * Turns a length in the caller's unit into millimetres by one factor per unit, and prints a length
 * for messages by writing two fixed decimals and trimming them.
 */
#include "engine/Units.h"

#include <charconv>
#include <cmath>

namespace kolvex {
namespace {

double MMPerUnit(TQRUnit unit, bool vertical) {
  switch (unit) {
    case TQRUnit::MM:
      return 1.0;
    case TQRUnit::Inches:
      return kMMPerInch;
    case TQRUnit::Pixels:
      return kMMPerPixel;
    case TQRUnit::Characters:
      // A cell is 25.4 / 6 = 4.23 mm tall but 2.54 mm wide; no other unit depends on the
      // direction.
      return vertical ? kMMPerInch / 6.0 : kMMPerInch / 10.0;
    case TQRUnit::Native:
      return 0.1;
  }
  return 1.0;
}

}  // namespace

double ToMM(double value, TQRUnit unit, bool vertical) { return value * MMPerUnit(unit, vertical); }

std::string LengthText(double value) {
  if (!std::isfinite(value)) return "?";
  char digits[64];
  const auto [end, ec] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
  // A huge value in fixed notation can need some 300 digits, more than the buffer holds.
  if (ec != std::errc()) return "?";
  std::string text(digits, end);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  // -0.001 is written "-0.00" and trimmed to "-0".
  if (text == "-0") text = "0";
  return text;
}

}  // namespace kolvex
