#pragma once
#include <string>
#include <string_view>

namespace kolvex {

// Conversions between a code page and UTF-16, for the wide API. Empty when
// the system has no such code page; a broken sequence comes out as the
// replacement character, never as a failure.
std::wstring WideFromCodePage(unsigned codePage, std::string_view text);
std::string CodePageFromWide(unsigned codePage, std::wstring_view text);

// Page texts and font names are UTF-8.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// File names for the C runtime's narrow calls, which take the system's ANSI
// code page. Texts to read are narrowed with the system's best fit ("Ω" as
// "O"); file names never are: a character the code page lacks is '?'.
std::string AnsiFromWide(std::wstring_view wide);

}  // namespace kolvex
