/*
 * Collects glyphs, their byte counts and their text in three parallel buffers, then hands them to
 * cairo in one call. The font is borrowed, without a reference, so it must outlive the run.
 */
#include "platform/posix/GlyphRun.h"

namespace kolvex {

void GlyphRun::Clear(cairo_scaled_font_t* font) {
  font_ = font;
  glyphs_.clear();
  clusters_.clear();
  text_.clear();
}

void GlyphRun::Add(uint32_t index, double xPt, double yPt, std::string_view utf8) {
  glyphs_.push_back({index, xPt, yPt});
  // Counts bytes, not characters: a two-byte character gives {2, 1}. The byte counts must add up
  // to the size of `text_`, or cairo rejects the clusters.
  clusters_.push_back({static_cast<int>(utf8.size()), 1});
  text_.append(utf8);
}

void GlyphRun::Append(const GlyphRun& other) {
  glyphs_.insert(glyphs_.end(), other.glyphs_.begin(), other.glyphs_.end());
  clusters_.insert(clusters_.end(), other.clusters_.begin(), other.clusters_.end());
  text_.append(other.text_);
}

void GlyphRun::Show(cairo_t* cr) const {
  if (glyphs_.empty() || !font_) return;
  cairo_save(cr);
  cairo_scale(cr, kMMPerPoint, kMMPerPoint);  // the font's points
  cairo_set_scaled_font(cr, font_);
  // With the text, a PDF's words are found and copied as they were written.
  cairo_show_text_glyphs(cr, text_.data(), static_cast<int>(text_.size()), glyphs_.data(),
                         static_cast<int>(glyphs_.size()), clusters_.data(),
                         static_cast<int>(clusters_.size()), cairo_text_cluster_flags_t{});
  cairo_restore(cr);
}

}  // namespace kolvex
