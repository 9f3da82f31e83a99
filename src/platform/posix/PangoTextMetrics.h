#pragma once
#include <cairo.h>
#include <pango/pango.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/TextMetrics.h"
#include "platform/posix/GObjectPtr.h"

namespace kolvex {

// Text measured with pango over fontconfig, unhinted and at a resolution of
// 72 dpi, so that one pango point is one typographic point on every surface:
// what the layout measures is what the PDF and the PNG show. Kerning and
// ligatures are off, as in GDI's text output, so that lines break where they
// break on Windows with the metric-compatible fonts.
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

  // The family fontconfig gives for the font (a missing one gets its nearest match).
  std::string ResolvedFamily(const PageFont& font);

  // Draws the line with the very layout that measures it, the left end of
  // its baseline at (x, baseline) of the context's user space, in millimetres.
  void ShowText(cairo_t* cr, const PageFont& font, std::string_view utf8, double x,
                double baseline);

  // The width of the line ShowText draws, taken from its layout rather than
  // from the cached advances that Width adds up.
  double DrawnWidth(const PageFont& font, std::string_view utf8);

 private:
  // Advances of the code points below this are cached: Latin text is measured
  // by adding them up, which kerning off makes exact.
  static constexpr char32_t kCachedCodePoints = 0x250;

  struct FontHash {
    std::size_t operator()(const PageFont& font) const;
  };
  struct FontEntry {
    GObjectPtr<PangoLayout> Layout;
    PangoFontDescription* Description = nullptr;
    bool HasMetrics = false;
    FontMetrics Metrics;
    std::array<int32_t, kCachedCodePoints> Advances;  // pango units; -1 until measured
  };

  // These expect the font map's lock held.
  FontEntry& Entry(const PageFont& font);
  void SetText(FontEntry& entry, std::string_view utf8);
  int32_t LayoutWidth(FontEntry& entry, std::string_view utf8);
  int32_t Advance(FontEntry& entry, char32_t codePoint);

  GObjectPtr<PangoContext> context_;
  std::unordered_map<PageFont, std::unique_ptr<FontEntry>, FontHash> fonts_;
};

}  // namespace kolvex
