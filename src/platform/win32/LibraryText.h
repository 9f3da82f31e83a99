#pragma once
#include <string>
#include <string_view>

namespace kolvex {

// The library's texts are in its own code page (SetCodePage); the wide API
// takes UTF-16. Converting here keeps accents right whatever the system's
// ANSI code page is.
std::wstring WideFromLibrary(std::string_view text);
std::string LibraryFromWide(std::wstring_view text);

}  // namespace kolvex
