#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/TextMetrics.h"
#include "platform/win32/GdiObjects.h"

namespace kolvex {

// Text measured with GDI fonts on a memory DC at a fixed reference
// resolution, whatever device the pages are later drawn on: the preview, the
// PNG and every printer break lines at the same places. Painters space the
// characters by Advances, scaled to their device, so a line drawn anywhere is
// as long as the layout measured it. One instance per thread.
class GdiTextMetrics : public TextMetrics {
 public:
  // Fine enough that rounding each advance to a whole reference pixel
  // (1/1440 inch) is far below what any printer shows.
  static constexpr int kReferenceDpi = 1440;

  GdiTextMetrics();
  GdiTextMetrics(const GdiTextMetrics&) = delete;
  GdiTextMetrics& operator=(const GdiTextMetrics&) = delete;

  FontMetrics Metrics(const PageFont& font) override;
  double Width(const PageFont& font, std::string_view utf8) override;
  // The face GDI selected (GetTextFace) when it is not the one asked for nor
  // made to its measures; for a monospaced family that came out
  // proportional (a replacement keeping the asked name, as Wine's do), the
  // family behind it, "(proporcional)".
  std::string StandIn(const PageFont& font) override;
  // Each glyph's black box (GetGlyphOutline's metrics) placed by Advances;
  // a character the face does not draw itself counts as its whole cell.
  PageRect Ink(const PageFont& font, std::string_view utf8) override;

  // The advance of each UTF-16 unit of the text in reference pixels: the
  // amounts whose sum Width gives, so a painter that spaces by them draws the
  // width the layout measured.
  void Advances(const PageFont& font, std::wstring_view text, std::vector<int>& out);

  // The font as GDI creates it for a device with that many pixels to the
  // millimetre vertically; never smaller than one pixel.
  static LOGFONTW LogFontFor(const PageFont& font, double pixelsPerMM);

 private:
  // Advances of the UTF-16 units below this are cached: Latin text is
  // measured by adding them up, which GDI's unkerned output makes exact.
  static constexpr wchar_t kCachedUnits = 0x250;

  // A glyph's black box from its origin, reference pixels, y down.
  struct GlyphInk {
    enum class Kind : uint8_t { Unseen, Blank, Inked, NotInFace } Is = Kind::Unseen;
    int32_t X = 0, Y = 0, W = 0, H = 0;
  };

  struct FontEntry {
    FontObject Font;
    bool HasMetrics = false;
    FontMetrics Metrics;
    // Where the underline and the strike-out go, reference pixels up from
    // the baseline, and how thick they are; none where the face does not say.
    bool HasStrokes = false;
    int32_t UnderlineY = 0, UnderlineSize = 0, StrikeOutY = 0, StrikeOutSize = 0;
    std::array<int32_t, kCachedUnits> Advances;  // -1 until measured
    std::array<GlyphInk, kCachedUnits> Inks;
  };

  FontEntry& Entry(const PageFont& font);
  static bool IsCached(std::wstring_view text);
  int32_t CachedAdvance(FontEntry& entry, wchar_t unit);
  // The unit's glyph as GDI draws it with the entry's font selected.
  GlyphInk MeasureInk(wchar_t unit);
  // Cumulative extents of the text's units, measured whole.
  void MeasureWhole(FontEntry& entry, std::wstring_view text, std::vector<int>& extents);

  OwnedDC dc_;
  std::unordered_map<PageFont, std::unique_ptr<FontEntry>, PageFontHash> fonts_;
  std::vector<int> scratch_;
  std::u16string inkText_;
  std::vector<int> inkAdvances_;
  std::vector<BYTE> outline_;  // OUTLINETEXTMETRICW and its names
};

}  // namespace kolvex
