#pragma once
#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/TextMetrics.h"
#include "platform/posix/GObjectPtr.h"
#include "platform/posix/GlyphCache.h"
#include "platform/posix/GlyphRun.h"

namespace kolvex {

// Text measured with pango over fontconfig, unhinted and at a resolution of
// 72 dpi, so that one pango point is one typographic point on every surface:
// what the layout measures is what the PDF and the PNG show. Kerning and
// ligatures are off, as in GDI's text output, so that lines break where they
// break on Windows with the metric-compatible fonts.
//
// Lines of plain characters (GlyphCache) are measured and drawn from a table
// of glyphs per font; any other line is shaped by pango. Both are one path
// for measuring and drawing, so text lands where the layout put it.
//
// All instances share one font map for the life of the process (pango leaks
// a little with every font map it frees), and take turns with it: an
// instance may live on any thread, one per run.
class PangoTextMetrics : public TextMetrics {
 public:
  PangoTextMetrics();
  ~PangoTextMetrics() override;
  PangoTextMetrics(const PangoTextMetrics&) = delete;
  PangoTextMetrics& operator=(const PangoTextMetrics&) = delete;

  FontMetrics Metrics(const PageFont& font) override;
  double Width(const PageFont& font, std::string_view utf8) override;
  // Asked of fontconfig as pango asks it: the face pango draws.
  std::string StandIn(const PageFont& font) override;
  // What ShowText inks: the cached glyphs' boxes, or the ink pango's layout
  // gives a line it shapes (underline and strike-out included).
  PageRect Ink(const PageFont& font, std::string_view utf8) override;

  // The family fontconfig gives for the font (a missing one gets its nearest match).
  std::string ResolvedFamily(const PageFont& font);

  // Draws the line the way it is measured, the left end of its baseline at
  // (x, baseline) of the context's user space, in millimetres.
  void ShowText(cairo_t* cr, const PageFont& font, std::string_view utf8, double x,
                double baseline);

  // Fills `line` with the line's glyphs placed as ShowText places them, and
  // sets `ink` to the box they cover (empty for blanks), in millimetres.
  // False, leaving both undefined, when the line is for pango to draw: it
  // needs shaping, or an underline or strike-out.
  bool PlaceGlyphs(const PageFont& font, std::string_view utf8, double x, double baseline,
                   GlyphRun& line, PageRect& ink);

  // True when the line is measured through pango's shaping rather than from
  // the glyph table.
  bool NeedsShaping(const PageFont& font, std::string_view utf8);

  // Draws the line with a pango layout, as a line that needs shaping is drawn.
  void ShowShapedText(cairo_t* cr, const PageFont& font, std::string_view utf8, double x,
                      double baseline);

  // The width pango's layout gives the line, whichever way Width measures it.
  double DrawnWidth(const PageFont& font, std::string_view utf8);

  // The advance of each UTF-16 unit of the line as Width measures it, in
  // millimetres; the second unit of a surrogate pair gets 0.
  void Advances(const PageFont& font, std::u16string_view text, std::vector<double>& out);

  // The font file (and face in it) that fontconfig gave pango for the font;
  // false when pango's font comes from elsewhere.
  bool FaceFile(const PageFont& font, std::string& file, int& index);

 private:
  struct FontEntry {
    PageFont Font;
    GObjectPtr<PangoLayout> Layout;
    PangoFontDescription* Description = nullptr;
    bool HasMetrics = false;
    FontMetrics Metrics;
    std::unique_ptr<GlyphCache> Glyphs;
  };

  // Takes the font map's lock to make an entry; the others expect it held.
  FontEntry& Entry(const PageFont& font);
  void StartContext();  // under the font map's lock
  void SetText(FontEntry& entry, std::string_view utf8);
  int32_t LayoutWidth(FontEntry& entry, std::string_view utf8);
  void ReadFaceReach(FontEntry& entry);  // under the font map's lock

  // Calls `glyph` for each character of the line with its cached glyph and
  // its bytes, learning new ones under the lock; false when the line needs shaping.
  template <typename OnGlyph>
  bool ForEachGlyph(FontEntry& entry, std::string_view utf8, OnGlyph&& glyph);

  GObjectPtr<PangoContext> context_;
  std::unordered_map<PageFont, std::unique_ptr<FontEntry>, PageFontHash> fonts_;
  FontEntry* last_ = nullptr;  // lines come in runs of one font
  GlyphRun line_;              // ShowText's, kept for its buffers
  std::string utf8_;           // Advances', for lines pango shapes
};

}  // namespace kolvex
