/*
 * Converts text between UTF-8 and code page 1252 and tells whether bytes are well-formed UTF-8
 * beyond ASCII. Both directions share one table for bytes 0x80 to 0x9F, searched by value one way
 * and indexed the other. Going to 1252, what has no byte becomes '?', and the offset reported for
 * the first such place can be handed to CharacterNamed to describe it.
 */
#include "CodePage1252.h"

#include <cstdint>
#include <cstdio>

namespace kolvex::tool {
namespace {

// Code points of bytes 0x80 to 0x9F; the five that 1252 leaves undefined map
// to the C1 control of the same value, as Windows does.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80 to 0x9F byte and code point are equal; the rest are looked up, so U+20AC, at index
// 0, gives 0x80. -1 means 1252 has no such character.
int ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c) return 0x80 + i;
  return -1;
}

// Three bytes are enough here, as the table's largest value is 0x2122. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// False for empty or pure ASCII text too, and a single malformed sequence anywhere makes the whole
// text false.
bool IsMultiByteUtf8(std::string_view text) {
  bool multiByte = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto trail = static_cast<unsigned char>(text[i + k]);
      if ((trail & 0xC0) != 0x80) return false;
      c = (c << 6) | (trail & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 9F BF decodes to 0x7FF, under the 0x800 that three bytes must reach, and is refused.
    if (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    multiByte = true;
    i += length;
  }
  return multiByte;
}

namespace {

// The character whose UTF-8 sequence begins at i and its length; a length
// of 0 when no whole sequence begins there.
int DecodeAt(std::string_view utf8, std::size_t i, char32_t& c) {
  // Reads the lead byte before any bounds check, so i must be below utf8.size(). A stray trail
  // byte (0x80 to 0xBF) gets length 0.
  const auto lead = static_cast<uint8_t>(utf8[i]);
  const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  bool whole = length > 0 && i + length <= utf8.size();
  for (int k = 1; whole && k < length; ++k) {
    const auto next = static_cast<uint8_t>(utf8[i + k]);
    whole = (next & 0xC0) == 0x80;
    c = (c << 6) | (next & 0x3F);
  }
  return whole ? length : 0;
}

}  // namespace

std::string Utf8ToCp1252(std::string_view utf8, std::size_t* unmapped, std::size_t* firstUnmapped) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    const int length = DecodeAt(utf8, i, c);
    const int byte = length > 0 ? ByteOf(c) : -1;
    if (byte < 0) {
      out += '?';
      // The count is added to, not reset, so the caller must start it at zero; firstUnmapped is
      // written only along with a count and stays untouched when everything maps.
      if (unmapped && (*unmapped)++ == 0 && firstUnmapped) *firstUnmapped = i;
    } else {
      out += static_cast<char>(byte);
    }
    i += length > 0 ? length : 1;
  }
  return out;
}

std::string CharacterNamed(std::string_view utf8, std::size_t at) {
  if (at >= utf8.size()) return {};
  char32_t c = 0;
  const int length = DecodeAt(utf8, at, c);
  char named[24];
  if (length == 0) {
    std::snprintf(named, sizeof named, "\\x%02X",
                  static_cast<unsigned>(static_cast<uint8_t>(utf8[at])));
    return named;
  }
  std::snprintf(named, sizeof named, "U+%04X", static_cast<unsigned>(c));
  return std::string(named) + " (" + std::string(utf8.substr(at, length)) + ")";
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Unsigned first, since a negative char would miss the range test below and its table index.
    const auto byte = static_cast<uint8_t>(ch);
    AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
  }
  return out;
}

}  // namespace kolvex::tool
