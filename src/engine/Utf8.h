#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kolvex {

// Decodes the UTF-8 sequence at text[i] and moves i past it; false when it
// is not one (a bad, overlong or cut sequence, or a surrogate).
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& codePoint);

// The character of the UTF-16 units at text[u]: a surrogate pair joined,
// any other unit (a lone surrogate too) as it is. Returns how many units it
// takes, 1 or 2.
inline std::size_t Utf16CodePoint(std::u16string_view text, std::size_t u, char32_t& codePoint) {
  const char32_t c = text[u];
  if (c >= 0xD800 && c < 0xDC00 && u + 1 < text.size() && text[u + 1] >= 0xDC00 &&
      text[u + 1] < 0xE000) {
    codePoint = 0x10000 + ((c - 0xD800) << 10) + (text[u + 1] - 0xDC00);
    return 2;
  }
  codePoint = c;
  return 1;
}

// Appends the character as UTF-16: one unit, or a surrogate pair.
void AppendUtf16(char32_t codePoint, std::u16string& out);
// Appends the text as UTF-16; a byte that begins no UTF-8 sequence becomes U+FFFD.
void AppendUtf16(std::string_view utf8, std::u16string& out);

}  // namespace kolvex
