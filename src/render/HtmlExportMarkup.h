#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/Font.h"

namespace kolvex {

// Text as HTML character data or attribute value: the five markup characters
// become references, so no value can open a tag or close an attribute.
// Control characters other than tab, which HTML does not allow, become spaces.
void AppendHtmlEscaped(std::string& out, std::string_view text);

// A length or coordinate in CSS and SVG syntax: at most three decimals (a
// micrometre), no exponent, whatever the locale; anything not finite is 0.
void AppendNumber(std::string& out, double value);

// "#rrggbb" of a 0x00BBGGRR colour.
void AppendHexColor(std::string& out, TColor color);

void AppendBase64(std::string& out, std::span<const uint8_t> bytes);

// A CSS font-family list for a font of a definition: the family itself, then
// its metric-compatible Liberation font and a generic family. Any character
// of the name that could end the CSS string or the style sheet is escaped.
std::string CssFontFamily(std::string_view family);

}  // namespace kolvex
