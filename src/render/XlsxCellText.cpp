/*
 * Makes arbitrary bytes fit to be stored as worksheet text. XmlSafeText decodes one code point at
 * a time, drops those XML forbids and encodes the rest again. StorableCellText runs that first,
 * then the length cut, then the escape of literal "_xHHHH_" runs. The decoder replaces malformed
 * input, so both return well-formed UTF-8.
 */
#include "render/XlsxCellText.h"

#include "render/XlsxLimits.h"

namespace kolvex {
namespace {

// Decodes one UTF-8 sequence at `at`; a malformed one is taken as one byte
// and gives U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  if (lead < 0xC2 || lead > 0xF4 || at + extra > text.size()) return U'\uFFFD';
  // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for 1, 2 or 3 continuation
  // bytes.
  char32_t code = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    // `at` stays just past the lead here, so the following bytes are decoded on their own: E2 82
    // 41 gives U+FFFD, U+FFFD, "A".
    if ((next & 0xC0) != 0x80) return U'\uFFFD';
    code = (code << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, such as E0 80 AF, which decodes to 0x2F, below the 0x800 of a
  // three-byte sequence, and also surrogates.
  if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return U'\uFFFD';
  at += extra;
  return code;
}

bool AllowedInXml(char32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || code >= 0x10000;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool StartsCharacterEscape(std::string_view text, std::size_t at) {
  // `at` must not exceed the size, or the unsigned subtraction would wrap.
  if (text.size() - at < 7 || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
    return false;
  for (std::size_t i = at + 2; i < at + 6; ++i)
    if (!IsHexDigit(text[i])) return false;
  return true;
}

}  // namespace

std::string XmlSafeText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t code = NextCodePoint(utf8, at);
    if (AllowedInXml(code)) AppendUtf8(out, code);
  }
  return out;
}

std::string StorableCellText(std::string_view utf8) {
  std::string safe = XmlSafeText(utf8);
  LimitLength(safe);  // before escaping: the limit counts the characters shown
  std::string out;
  out.reserve(safe.size());
  for (std::size_t at = 0; at < safe.size(); ++at) {
    // Looks at `safe`, not `out`, so an inserted escape is not escaped again. A closing underscore
    // may open the next run: "_x0041_x0042_" becomes "_x005F_x0041_x005F_x0042_".
    if (StartsCharacterEscape(safe, at)) out += "_x005F";
    out.push_back(safe[at]);
  }
  return out;
}

}  // namespace kolvex
