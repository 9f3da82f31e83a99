#pragma once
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
// break on Windows with the metric-compatible fonts. One instance per run.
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

  // The layout that measures the font, holding the text: a painter that shows
  // it draws exactly what was measured. Its origin is the top left of the
  // line, in points; valid until the next call for the same font.
  PangoLayout* LayoutFor(const PageFont& font, std::string_view utf8);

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

  FontEntry& Entry(const PageFont& font);
  void SetText(FontEntry& entry, std::string_view utf8);
  int32_t LayoutWidth(FontEntry& entry, std::string_view utf8);
  int32_t Advance(FontEntry& entry, char32_t codePoint);

  GObjectPtr<PangoFontMap> fontMap_;
  GObjectPtr<PangoContext> context_;
  std::unordered_map<PageFont, std::unique_ptr<FontEntry>, FontHash> fonts_;
};

}  // namespace kolvex
