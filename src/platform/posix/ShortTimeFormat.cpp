/*
 * Cuts the seconds out of a strftime time format. Expand first writes %r and %T out, so that the
 * seconds appear as a conversion of their own; Split breaks the result into pieces;
 * ShortTimeFormat then drops the first conversion ending in S, with its separator or unit word,
 * and joins what is left.
 */
#include "platform/posix/ShortTimeFormat.h"

#include <vector>

namespace kolvex {
namespace {

// A format as its pieces: conversions ("%M", "%OS", "%-I") and runs of other text.
struct Piece {
  std::string text;
  bool conversion;
};

std::vector<Piece> Split(std::string_view format) {
  std::vector<Piece> pieces;
  std::size_t i = 0;
  while (i < format.size()) {
    if (format[i] == '%' && i + 1 < format.size()) {
      std::size_t k = i + 1;
      // glibc flags and width, then the E and O modifiers.
      while (k + 1 < format.size() &&
             std::string_view("_-0^#").find(format[k]) != std::string_view::npos)
        ++k;
      while (k + 1 < format.size() && format[k] >= '0' && format[k] <= '9') ++k;
      // Every step forward needs a character after k, so k ends on the conversion's last one. In
      // "%OS" k goes from O to S and the piece is all three characters; a format ending in "%-"
      // gives just those two.
      if (k + 1 < format.size() && (format[k] == 'E' || format[k] == 'O')) ++k;
      pieces.push_back({std::string(format.substr(i, k + 1 - i)), true});
      i = k + 1;
      continue;
    }
    std::size_t k = i;
    while (k < format.size() && !(format[k] == '%' && k + 1 < format.size())) ++k;
    if (!pieces.empty() && !pieces.back().conversion)
      pieces.back().text += format.substr(i, k - i);
    else
      pieces.push_back({std::string(format.substr(i, k - i)), false});
    i = k;
  }
  return pieces;
}

bool IsSeparator(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c != ':' && c != '.' && c != ',') return false;
  return true;
}

std::string Expand(std::string_view format, std::string_view amPmFormat) {
  std::string out;
  for (const Piece& piece : Split(format)) {
    if (piece.text == "%r")
      out += Expand(amPmFormat.empty() ? "%I:%M:%S %p" : amPmFormat, {});
    else if (piece.text == "%T")
      out += "%H:%M:%S";
    else
      out += piece.text;
  }
  return out;
}

}  // namespace

std::string ShortTimeFormat(std::string_view timeFormat, std::string_view amPmFormat) {
  std::vector<Piece> pieces = Split(Expand(timeFormat, amPmFormat));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].conversion || pieces[i].text.back() != 'S') continue;
    const bool separatorBefore =
        i > 0 && !pieces[i - 1].conversion && IsSeparator(pieces[i - 1].text);
    if (separatorBefore) {
      // "%H:%M:%S" has %S as piece 4: pieces 3 and 4 go and "%H:%M" is left.
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i - 1),
                   pieces.begin() + static_cast<std::ptrdiff_t>(i + 1));
    } else {
      // The unit word after the seconds, up to the next space, goes with them.
      std::size_t end = i + 1;
      if (end < pieces.size() && !pieces[end].conversion) {
        std::string& after = pieces[end].text;
        const std::size_t space = after.find(' ');
        // The space itself stays, so "%S秒 %p" leaves " %p".
        after.erase(0, space == std::string::npos ? after.size() : space);
        if (after.empty()) ++end;
      }
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i),
                   pieces.begin() + static_cast<std::ptrdiff_t>(end));
    }
    // Only the first seconds are removed; the erase has also shifted the indexes.
    break;
  }
  std::string out;
  for (const Piece& piece : pieces) out += piece.text;
  return out;
}

}  // namespace kolvex
