#pragma once
#include <string>
#include <string_view>

namespace kolvex {

// The text without the characters that XML 1.0 cannot hold (control
// characters other than tab, LF and CR; U+FFFE, U+FFFF); malformed UTF-8
// becomes U+FFFD, one for each byte that starts no whole sequence.
std::string XmlSafeText(std::string_view utf8);

// A cell's text as every writer stores it: XML-safe, cut to the format's
// length, and a literal "_xHHHH_" escaped as "_x005F_xHHHH_", since Excel
// reads the former as the character HHHH.
std::string StorableCellText(std::string_view utf8);

}  // namespace kolvex
