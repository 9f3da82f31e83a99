/*
 * Decodes UTF-8 strictly and writes UTF-16. The text form of AppendUtf16 copies ASCII directly,
 * sends other bytes through NextCodePoint and replaces each one it refuses.
 */
#include "engine/Utf8.h"

namespace kolvex {

// Needs i below text.size(). On failure i and codePoint are unchanged, so a looping caller must
// step forward itself.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& codePoint) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    codePoint = b0;
    ++i;
    return true;
  }
  std::size_t length;
  char32_t cp, least;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, cp = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, least = 0x10000;
  } else {
    return false;
  }
  if (text.size() - i < length) return false;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // least catches overlong forms: E0 80 80 decodes to 0, below 0x800.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  codePoint = cp;
  i += length;
  return true;
}

void AppendUtf16(char32_t codePoint, std::u16string& out) {
  if (codePoint > 0xFFFF) {
    // U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
    out += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(codePoint);
  }
}

void AppendUtf16(std::string_view utf8, std::u16string& out) {
  // Never more units than bytes: sized once, trimmed at the end.
  const std::size_t start = out.size();
  out.resize(start + utf8.size());
  char16_t* at = out.data() + start;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    if (b0 < 0x80) {
      *at++ = b0;
      ++i;
      continue;
    }
    char32_t c;
    if (!NextCodePoint(utf8, i, c)) {
      c = 0xFFFD;
      // Skips one byte only, so decoding resumes at the next: E2 82 41 gives two U+FFFD and then
      // A.
      ++i;
    }
    if (c > 0xFFFF) {
      *at++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *at++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      *at++ = static_cast<char16_t>(c);
    }
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

}  // namespace kolvex
