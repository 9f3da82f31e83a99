#pragma once
#include <cstddef>
#include <string_view>

namespace kolvex {

// Decodes the UTF-8 sequence at text[i] and moves i past it; false when it
// is not one (a bad, overlong or cut sequence, or a surrogate).
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& codePoint);

}  // namespace kolvex
