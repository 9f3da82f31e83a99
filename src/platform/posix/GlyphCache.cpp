#include "platform/posix/GlyphCache.h"

#include <pango/pangocairo.h>

namespace kolvex {
namespace {

struct CodeRange {
  char32_t First, Last;
};

// Characters that shape alone as they shape in a line: Latin, Greek and
// Cyrillic letters, punctuation, currency and letter-like signs. Left out:
// controls, the soft hyphen (pango hides it), combining marks, and the
// spaces and marks of General Punctuation that steer direction or joining.
constexpr CodeRange kPlainRanges[] = {
    {0x0020, 0x007E}, {0x00A0, 0x00AC}, {0x00AE, 0x02FF}, {0x0370, 0x0482}, {0x048A, 0x04FF},
    {0x1E00, 0x1EFF}, {0x2010, 0x2027}, {0x2030, 0x205E}, {0x20A0, 0x20C0}, {0x2100, 0x214F},
};

constexpr std::size_t PlainCount() {
  std::size_t n = 0;
  for (CodeRange r : kPlainRanges) n += r.Last - r.First + 1;
  return n;
}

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

int GlyphCache::Slot(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint <= 0x7E) return static_cast<int>(codePoint - 0x20);
  int base = 0;
  for (CodeRange r : kPlainRanges) {
    if (codePoint < r.First) return -1;
    if (codePoint <= r.Last) return base + static_cast<int>(codePoint - r.First);
    base += static_cast<int>(r.Last - r.First + 1);
  }
  return -1;
}

GlyphCache::GlyphCache(PangoLayout* layout) : glyphs_(PlainCount()) {
  glyphs_[static_cast<std::size_t>(Slot(U' '))] = Shape(U' ', layout);
}

GlyphCache::~GlyphCache() {
  if (scaledFont_) cairo_scaled_font_destroy(scaledFont_);
  if (font_) g_object_unref(font_);
}

void GlyphCache::Learn(char32_t codePoint, PangoLayout* layout) {
  int slot = Slot(codePoint);
  if (slot < 0) return;
  CachedGlyph& glyph = glyphs_[static_cast<std::size_t>(slot)];
  if (glyph.Kind == CachedGlyph::Use::Unseen) glyph = Shape(codePoint, layout);
}

// Plain only when pango makes of the character alone one glyph of the
// space's font, left to right, unmoved and drawable.
CachedGlyph GlyphCache::Shape(char32_t codePoint, PangoLayout* layout) {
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
  if (glyphs->num_glyphs != 1 || run->item->analysis.level % 2 != 0 || !font) return shaped;
  const PangoGlyphInfo& info = glyphs->glyphs[0];
  if (info.glyph == PANGO_GLYPH_EMPTY || (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) ||
      info.geometry.x_offset != 0 || info.geometry.y_offset != 0)
    return shaped;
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
