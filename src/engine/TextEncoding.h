#pragma once
#include <string>
#include <string_view>

namespace kolvex {

// The code page of the texts that cross the C interface: 1252 by default,
// 65001 for UTF-8, 28591 for ISO-8859-1.
int CurrentCodePage();
// Returns the previous one; an unknown code page leaves it unchanged.
int SelectCodePage(int codePage);

// A text of the current code page as UTF-8, for fonts and files.
std::string ToUtf8(std::string_view text);

}  // namespace kolvex
