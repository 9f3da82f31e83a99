#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kolvex::tool {

// The library reads texts as Windows-1252 unless told UTF-8; JSON is UTF-8.
// Characters that 1252 cannot hold become '?'; *unmapped counts them, and
// *firstUnmapped is the byte offset of the first of them in utf8.
std::string Utf8ToCp1252(std::string_view utf8, std::size_t* unmapped,
                         std::size_t* firstUnmapped = nullptr);
// The character at that byte offset, for a message: "U+0151 (ő)", or "\xC3"
// for a byte that begins no whole UTF-8 sequence.
std::string CharacterNamed(std::string_view utf8, std::size_t at);
std::string Cp1252ToUtf8(std::string_view text);

// Whether the text is valid UTF-8 holding at least one character of more than
// one byte: a file written in UTF-8 that reads wrong as Windows-1252 ("CafÃ©").
bool IsMultiByteUtf8(std::string_view text);

}  // namespace kolvex::tool
