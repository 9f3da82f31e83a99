#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kolvex {

// The code page of the texts that cross the C interface: 1252 by default,
// 65001 for UTF-8, 28591 for ISO-8859-1.
int CurrentCodePage();
// Returns the previous one; an unknown code page leaves it unchanged.
int SelectCodePage(int codePage);

// A text of the current code page as UTF-8, for fonts and files. A byte that
// names no character becomes U+FFFD.
std::string ToUtf8(std::string_view text);
// The same, with the offset of the first byte that named no character, or npos.
std::string ToUtf8(std::string_view text, std::size_t& unnamedAt);

// How many bytes the character at text[at] takes in the current code page
// (1 for a byte that names none).
std::size_t CharacterLength(std::string_view text, std::size_t at);

// The character at text[at] for a warning: "U+20AC", or "\x81" for a byte
// that names none.
std::string CharacterForWarning(std::string_view text, std::size_t at);

// For encoders, which must never encode what was not given: the text as
// UTF-8, or as ISO-8859-1 (what Code 128's extended characters mean); false
// when a character names nothing or has no place in the target.
bool ToUtf8Exactly(std::string_view text, std::string& out);
bool ToLatin1(std::string_view text, std::string& out);

// A file name of the current code page as UTF-8, for a system whose names
// are UTF-8; a UTF-8 name passes as given (the system takes any bytes).
// Throws KolvexError when a byte names no character.
std::string FileNameAsUtf8(const std::string& name);

}  // namespace kolvex
