/*
 * Turns text of the selected code page into UTF-8, Latin-1 or a readable name for one character.
 * NextCharacter decodes a single character; EachCharacter walks a text with it and lets a visitor
 * stop early, and the converters are such visitors. ToUtf8 replaces what names no character, while
 * the converters that answer a bool refuse it. The code page is shared by the process and read
 * once per walk, so a change never mixes two pages within one conversion; an offset kept from one
 * call fits a later one only under the same page.
 */
#include "engine/TextEncoding.h"

#include <atomic>
#include <cstdint>

#include "engine/KolvexError.h"

namespace kolvex {
namespace {

std::atomic<int> g_codePage{1252};

// Windows-1252 0x80..0x9F; 0 marks the five unassigned codes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Does not check its argument: callers must keep out kNoCharacter, which would come out as four
// meaningless bytes. 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Lies above 0x10FFFF, so no decoded character can equal it.
constexpr uint32_t kNoCharacter = 0xFFFFFFFF;

// The character that starts at text[i] in the code page, and how many bytes it
// takes; kNoCharacter for a byte that names none (malformed UTF-8, the five
// unassigned codes of Windows-1252).
uint32_t NextCharacter(std::string_view s, std::size_t i, int cp, std::size_t& length) {
  const auto c = static_cast<unsigned char>(s[i]);
  // Set before any early return: a byte that names nothing counts as one, so a walk always
  // advances and tries again at the very next byte.
  length = 1;
  if (cp != 65001) {
    if (cp == 1252 && c >= 0x80 && c < 0xA0)
      return kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : kNoCharacter;
    // In ISO-8859-1, and in the rest of Windows-1252, the byte's value is the code point.
    return c;
  }
  // The lead byte's top bits give the sequence length; 0 means a continuation byte, or 0xF8 and
  // above, which cannot start a character.
  const std::size_t n = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
  // The size check also keeps the loop below from reading past a sequence cut off at the end of
  // the text.
  if (n == 0 || i + n > s.size()) return kNoCharacter;
  // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  uint32_t u = n == 1 ? c : c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return kNoCharacter;
    u = (u << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode name nothing.
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 AF, for instance, decodes to 0x2F, below the 0x80 that two bytes must reach, so it is
  // refused.
  if (u < kSmallest[n] || (u >= 0xD800 && u < 0xE000) || u > 0x10FFFF) return kNoCharacter;
  length = n;
  return u;
}

// Visits each character of the text in the current code page; stops at the
// first that the visitor refuses and answers its offset, or npos.
template <class Visit>
std::size_t EachCharacter(std::string_view text, Visit visit) {
  const int cp = g_codePage.load();
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length;
    const uint32_t u = NextCharacter(text, i, cp, length);
    if (!visit(u, length)) return i;
    i += length;
  }
  return std::string_view::npos;
}

}  // namespace

int CurrentCodePage() { return g_codePage.load(); }

int SelectCodePage(int codePage) {
  int previous = g_codePage.load();
  if (codePage == 1252 || codePage == 65001 || codePage == 28591) g_codePage.store(codePage);
  return previous;
}

std::string ToUtf8(std::string_view text) {
  std::size_t unnamedAt;
  return ToUtf8(text, unnamedAt);
}

std::string ToUtf8(std::string_view text, std::size_t& unnamedAt) {
  std::string out;
  // Only a first guess; the string may still grow, as a Windows-1252 euro sign goes from one byte
  // to three.
  out.reserve(text.size() + text.size() / 4);
  unnamedAt = std::string_view::npos;
  std::size_t at = 0;
  EachCharacter(text, [&](uint32_t u, std::size_t length) {
    // Compared before `at` moves on, so the offset is that of the byte itself, counted in the
    // input and not in the UTF-8 result.
    if (u == kNoCharacter && unnamedAt == std::string_view::npos) unnamedAt = at;
    at += length;
    AppendUtf8(out, u == kNoCharacter ? 0xFFFD : u);
    return true;
  });
  return out;
}

std::size_t CharacterLength(std::string_view text, std::size_t at) {
  // Stays 1 at or past the end, so a caller stepping by the result still moves forward.
  std::size_t length = 1;
  if (at < text.size()) NextCharacter(text, at, g_codePage.load(), length);
  return length;
}

std::string CharacterForWarning(std::string_view text, std::size_t at) {
  if (at >= text.size()) return {};
  std::size_t length;
  const uint32_t u = NextCharacter(text, at, g_codePage.load(), length);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string named;
  if (u == kNoCharacter) {
    const auto byte = static_cast<unsigned char>(text[at]);
    named.append("\\x").push_back(kHex[byte >> 4]);
    named.push_back(kHex[byte & 0xF]);
    return named;
  }
  named = "U+";
  // At least four digits, more only when needed: 0x41 gives U+0041, 0x1F600 gives U+1F600.
  int digits = 4;
  while (digits < 6 && (u >> (4 * digits)) != 0) ++digits;
  for (int d = digits - 1; d >= 0; --d) named.push_back(kHex[(u >> (4 * d)) & 0xF]);
  return named;
}

bool ToUtf8Exactly(std::string_view text, std::string& out) {
  out.clear();
  // On failure `out` keeps the part converted before the refused character, so callers must look
  // at the result first.
  const std::size_t badAt = EachCharacter(text, [&out](uint32_t u, std::size_t) {
    if (u == kNoCharacter) return false;
    AppendUtf8(out, u);
    return true;
  });
  return badAt == std::string_view::npos;
}

std::string FileNameAsUtf8(const std::string& name) {
  if (CurrentCodePage() == 65001) return name;
  std::string utf8;
  if (!ToUtf8Exactly(name, utf8)) throw KolvexError("ERROR: Nombre de archivo no valido: " + name);
  return utf8;
}

bool ToLatin1(std::string_view text, std::string& out) {
  out.clear();
  const std::size_t badAt = EachCharacter(text, [&out](uint32_t u, std::size_t) {
    // This refuses kNoCharacter as well, being larger. Under Windows-1252 byte 0xE9 passes
    // unchanged, but 0x80 is U+20AC and fails.
    if (u > 0xFF) return false;
    out.push_back(static_cast<char>(u));
    return true;
  });
  return badAt == std::string_view::npos;
}

}  // namespace kolvex
