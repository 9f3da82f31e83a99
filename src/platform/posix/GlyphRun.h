#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/TextUnits.h"

namespace kolvex {

// Glyphs of one font placed in points, with the text they show: what one
// call to cairo draws. Lines of the same font and colour go together, so a
// page of them costs cairo a few calls instead of one per line.
class GlyphRun {
 public:
  bool Empty() const { return glyphs_.empty(); }
  cairo_scaled_font_t* Font() const { return font_; }

  // Empties the run, keeping its buffers, for glyphs of the font.
  void Clear(cairo_scaled_font_t* font = nullptr);
  // One glyph at (xPt, yPt) that shows the character's bytes.
  void Add(uint32_t index, double xPt, double yPt, std::string_view utf8);
  // The other run's glyphs after these; both of one font.
  void Append(const GlyphRun& other);

  // Draws in the current source; the context's user space is millimetres.
  void Show(cairo_t* cr) const;

 private:
  cairo_scaled_font_t* font_ = nullptr;  // the cache's
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;  // one character to a glyph
  std::string text_;
};

}  // namespace kolvex
