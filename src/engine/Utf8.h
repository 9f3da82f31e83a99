#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kolvex {

// Decodes the UTF-8 sequence at text[i] and moves i past it; false when it
// is not one (a bad, overlong or cut sequence, or a surrogate).
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& codePoint);

// Appends the character as UTF-16: one unit, or a surrogate pair.
void AppendUtf16(char32_t codePoint, std::u16string& out);
// Appends the text as UTF-16; a byte that begins no UTF-8 sequence becomes U+FFFD.
void AppendUtf16(std::string_view utf8, std::u16string& out);

}  // namespace kolvex
