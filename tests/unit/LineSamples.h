// Lines for the text measurers' tests: plain ones, measured from a table of
// glyphs, and ones that need shaping.
#pragma once

namespace kolvex {

inline const char* const kPlainTexts[] = {
    "Factura 0001-00012345",
    "Hola mundo 12.50",
    "Año, pingüino, ÇÀÉÎÕÜ ß ø Œ ł",
    "AV To Wa Ty ffi fl fj",  // kerning pairs and ligatures: both off
    "Ωmega € 100 £ ¥",
    "Ελληνικά κείμενο",
    "Кириллица Ёё Ѣ",
    "Tiếng Việt",
    "“comillas” — guion … • ‰ № ™ «»",
    "  blancos alrededor  ",
};

// Each a line that pango must shape: right to left, a combining accent, an
// Indic script, a tab, a soft hyphen, a character no font has, bad UTF-8.
inline const char* const kShapedTexts[] = {
    "فاتورة رقم 12",
    "חשבונית 7",
    "Cafe\xCC\x81",
    "नमस्ते",
    "tab\there",
    "co\xC2\xAD"
    "digo",
    "\xEE\x80\x80",
    "bad \xC3"
    " byte",
};

}  // namespace kolvex
