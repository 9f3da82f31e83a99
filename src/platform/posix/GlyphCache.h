#pragma once
#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/posix/PlainCharacters.h"

namespace kolvex {

// A character's glyph in one font, as pango shapes it alone.
struct CachedGlyph {
  enum class Use : uint8_t {
    Unseen,  // not asked of pango yet
    Plain,   // one glyph of the font's own, at a fixed advance
    Shaped,  // anything else: a line holding it goes through pango
  };
  Use Kind = Use::Unseen;
  uint32_t Index = 0;    // in the font
  int32_t Advance = 0;   // pango units
  PangoRectangle Ink{};  // pango units from the origin on the baseline, y down
};

// The glyphs of one font for the plain characters (PlainCharacters.h), so
// that lines of them are measured and drawn without a pango layout per line.
class GlyphCache {
 public:
  // Learns the space of `layout`'s font: the font of every plain glyph.
  explicit GlyphCache(PangoLayout* layout);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // The code point's entry, Unseen until learnt; null when it has no place here.
  const CachedGlyph* Find(char32_t codePoint) const {
    int slot = plain_characters::Slot(codePoint);
    return slot < 0 ? nullptr : &glyphs_[static_cast<std::size_t>(slot)];
  }
  // Asks pango, through the font's layout and under the font map's lock,
  // what an Unseen code point's glyph is.
  void Learn(char32_t codePoint, PangoLayout* layout);

  // The font every plain glyph is drawn with; null when there is none.
  cairo_scaled_font_t* ScaledFont() const { return scaledFont_; }

 private:
  CachedGlyph Shape(char32_t codePoint, PangoLayout* layout);

  std::vector<CachedGlyph> glyphs_;
  PangoFont* font_ = nullptr;                  // the one pango picks for a space; referenced
  cairo_scaled_font_t* scaledFont_ = nullptr;  // referenced
};

}  // namespace kolvex
