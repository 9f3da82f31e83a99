#pragma once
#include <string>
#include <string_view>

namespace kolvex {

// A text as one line of a report to the host: control characters escaped as
// in C ("\n", "\t", "\x01"), so that no text can start a line of its own.
// Bytes from 0x80 up (an accent of the code page, a UTF-8 sequence) stay.
std::string EscapedControls(std::string_view text);

// The same, with backslash and double quote escaped too: a text shown
// between quotes, where it can neither end the quotes nor pass for an escape.
std::string Escaped(std::string_view text);

}  // namespace kolvex
