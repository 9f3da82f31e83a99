#pragma once
#include <cstddef>

namespace kolvex {

// Characters that shape alone as they shape in a line: Latin, Greek and
// Cyrillic letters, punctuation, currency and letter-like signs. With kerning
// and ligatures off, a line of them is one glyph per character at fixed
// advances, so it is measured and drawn from a table of glyphs per font.
// Left out, and sent through pango's shaping: controls, the soft hyphen
// (pango hides it) and the hyphenation point (pango draws a hyphen for it),
// combining marks, and the spaces and marks of General Punctuation that
// steer direction or joining.
namespace plain_characters {

// The number of plain characters, and so of places in a table of them.
std::size_t Count();

int SlotBeyondAscii(char32_t codePoint);

// The place of a code point in such a table, or -1 when it is not plain.
inline int Slot(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint <= 0x7E) return static_cast<int>(codePoint - 0x20);
  return SlotBeyondAscii(codePoint);
}

}  // namespace plain_characters
}  // namespace kolvex
