/*
 * Copies a text byte by byte, writing control characters as visible escapes; both public functions
 * share one loop and differ only in whether backslash and double quote are escaped too.
 */
#include "engine/EscapedText.h"

#include <cstdio>

namespace kolvex {
namespace {

std::string EscapedText(std::string_view text, bool quoted) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += quoted ? "\\\\" : "\\";
        break;
      case '"':
        out += quoted ? "\\\"" : "\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Without the cast, a byte such as 0xE9 would be negative where char is signed, and would
        // be escaped as a control character.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          // Room for backslash, x, two digits and the terminating null.
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
          out += hex;
        } else {
          out.push_back(c);
        }
    }
  }
  return out;
}

}  // namespace

std::string EscapedControls(std::string_view text) { return EscapedText(text, false); }

std::string Escaped(std::string_view text) { return EscapedText(text, true); }

}  // namespace kolvex
