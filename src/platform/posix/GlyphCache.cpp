/*
 * Shapes single characters with pango and keeps the result by slot, so that a character is shaped
 * once per cache. The constructor starts with the space, before any Learn, because the first
 * usable font becomes the one that later glyphs must match. Learn fills a slot still Unseen; Shape
 * decides between Plain and Shaped.
 */
#include "platform/posix/GlyphCache.h"

#include <pango/pangocairo.h>

#include "platform/posix/PlainCharacters.h"

namespace kolvex {
namespace {

// Writes no terminator, so the caller needs the returned length. Handles code points up to U+FFFF:
// U+00F1 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x31 = 0xB1, and returns 2.
std::size_t EncodeUtf8(char32_t cp, char (&out)[4]) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (cp >> 12));
  out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  return 3;
}

}  // namespace

GlyphCache::GlyphCache(PangoLayout* layout) : glyphs_(plain_characters::Count()) {
  glyphs_[static_cast<std::size_t>(plain_characters::Slot(U' '))] = Shape(U' ', layout);
}

GlyphCache::~GlyphCache() {
  if (scaledFont_) cairo_scaled_font_destroy(scaledFont_);
  if (font_) g_object_unref(font_);
}

void GlyphCache::Learn(char32_t codePoint, PangoLayout* layout) {
  int slot = plain_characters::Slot(codePoint);
  if (slot < 0) return;
  CachedGlyph& glyph = glyphs_[static_cast<std::size_t>(slot)];
  // A Shaped answer is final as well: only Unseen leads to pango.
  if (glyph.Kind == CachedGlyph::Use::Unseen) glyph = Shape(codePoint, layout);
}

// Plain only when pango makes of the character alone one glyph of the
// space's font, left to right, unmoved and drawable.
CachedGlyph GlyphCache::Shape(char32_t codePoint, PangoLayout* layout) {
  // Set before the checks, so each early return below means the line must go through pango.
  CachedGlyph shaped;
  shaped.Kind = CachedGlyph::Use::Shaped;
  char utf8[4];
  pango_layout_set_text(layout, utf8, static_cast<int>(EncodeUtf8(codePoint, utf8)));
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (!line || pango_layout_get_line_count(layout) != 1 || !line->runs || line->runs->next)
    return shaped;
  const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
  const PangoGlyphString* glyphs = run->glyphs;
  PangoFont* font = run->item->analysis.font;
  // An odd bidi level is right to left.
  if (glyphs->num_glyphs != 1 || run->item->analysis.level % 2 != 0 || !font) return shaped;
  const PangoGlyphInfo& info = glyphs->glyphs[0];
  if (info.glyph == PANGO_GLYPH_EMPTY || (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) ||
      info.geometry.x_offset != 0 || info.geometry.y_offset != 0)
    return shaped;
  // The scaled font is checked before either reference is taken, so both members are set together
  // or both stay null.
  if (!font_) {
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    if (!scaled || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) return shaped;
    font_ = PANGO_FONT(g_object_ref(font));
    scaledFont_ = cairo_scaled_font_reference(scaled);
  }
  if (font != font_) return shaped;  // a fallback font: pango picks it per line
  shaped.Kind = CachedGlyph::Use::Plain;
  shaped.Index = info.glyph;
  shaped.Advance = info.geometry.width;
  pango_font_get_glyph_extents(font, info.glyph, &shaped.Ink, nullptr);
  return shaped;
}

}  // namespace kolvex
