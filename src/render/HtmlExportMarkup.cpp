/*
 * Turns raw values into fragments of HTML, CSS and SVG text. The append functions add to the end
 * of the caller's string, so a page can grow in one buffer; the font function returns a string of
 * its own. That one quotes the family byte by byte, then looks up the unquoted name in a small
 * fallback table. No state is kept between calls.
 */
#include "render/HtmlExportMarkup.h"

#include <array>
#include <charconv>
#include <cmath>

namespace kolvex {
namespace {

struct FamilyFallback {
  std::string_view Name;      // lower case
  std::string_view Fallback;  // appended after the family itself
};

// The count must match the entries: a spare one would have a blank name, which matches an empty
// family and gives it an empty fallback.
constexpr std::array<FamilyFallback, 6> kFallbacks{{
    {"arial", "'Liberation Sans',sans-serif"},
    {"helvetica", "'Liberation Sans',sans-serif"},
    {"courier new", "'Liberation Mono',monospace"},
    {"courier", "'Liberation Mono',monospace"},
    {"times new roman", "'Liberation Serif',serif"},
    {"times", "'Liberation Serif',serif"},
}};

// Folds only ASCII letters of the first argument, so the second must already be lower case. Arial
// Black does not match arial, as the lengths differ.
bool EqualsLowerCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

std::string_view FallbackFor(std::string_view family) {
  for (const FamilyFallback& entry : kFallbacks)
    if (EqualsLowerCase(family, entry.Name)) return entry.Fallback;
  return "sans-serif";
}

bool IsPlainNameChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '-' || c == '_' || c >= 0x80;  // bytes of UTF-8 sequences stand for themselves
}

}  // namespace

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default: {
        // Unsigned, because where char is signed the bytes of UTF-8 sequences are negative and
        // would pass for control characters.
        unsigned char u = static_cast<unsigned char>(c);
        out.push_back((u < 0x20 && c != '\t') || u == 0x7F ? ' ' : c);
      }
    }
  }
}

void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  if (error != std::errc()) {  // beyond any paper; keeps the markup valid
    out.push_back('0');
    return;
  }
  // 2.500 becomes 2.5 and 100.000 becomes 100: the point stops the stripping, so zeros of the
  // whole part stay.
  char* last = end;
  while (last[-1] == '0') --last;
  if (last[-1] == '.') --last;
  std::string_view digits(buffer, static_cast<std::size_t>(last - buffer));
  // A tiny negative such as -0.0004 is rounded to -0.000 and stripped to -0.
  if (digits == "-0") digits = "0";
  out += digits;
}

void AppendHexColor(std::string& out, TColor color) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('#');
  for (int shift : {0, 8, 16}) {  // red, green, blue
    unsigned byte = (color >> shift) & 0xFF;
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 15]);
  }
}

void AppendBase64(std::string& out, std::span<const uint8_t> bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out.push_back(kAlphabet[(group >> shift) & 63]);
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 0) return;
  // Missing bytes count as zero bits. The single byte 0x4D gives the group 0x4D0000, whose first
  // sextets are 19 and 16: TQ and two equals signs.
  uint32_t group = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
  out.push_back(kAlphabet[(group >> 18) & 63]);
  out.push_back(kAlphabet[(group >> 12) & 63]);
  out.push_back(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
  out.push_back('=');
}

std::string CssFontFamily(std::string_view family) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string css;
  if (!family.empty()) {
    css.push_back('\'');
    for (char c : family) {
      unsigned char u = static_cast<unsigned char>(c);
      if (IsPlainNameChar(u)) {
        css.push_back(c);
      } else {  // a CSS escape: backslash, hex code, a space to end it
        // The closing space keeps following letters out of the code: in O'Bell, B and e would
        // otherwise be read as further hex digits after 27.
        css.push_back('\\');
        if (u >= 16) css.push_back(kHex[u >> 4]);
        css.push_back(kHex[u & 15]);
        css.push_back(' ');
      }
    }
    css += "',";
  }
  css += FallbackFor(family);
  return css;
}

}  // namespace kolvex
