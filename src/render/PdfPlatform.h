#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Page.h"
#include "engine/Picture.h"

namespace kolvex {

class TextMetrics;
class TrueTypeFont;

// What the portable PDF writer needs from the system the pages were laid out
// on: the faces behind the fonts, the advances the layout measured, and
// pictures drawn as the system draws them.
class PdfPlatform {
 public:
  virtual ~PdfPlatform() = default;

  // The metrics that laid the pages out.
  virtual TextMetrics& Metrics() = 0;
  // The face that draws the font, the same object for every size of it;
  // null when the system has no TrueType face to embed.
  virtual std::shared_ptr<const TrueTypeFont> Face(const PageFont& font) = 0;
  // The advance of each UTF-16 unit of the text, in millimetres, as the
  // layout measured them.
  virtual void Advances(const PageFont& font, std::u16string_view text,
                        std::vector<double>& out) = 0;
  // The picture drawn over white into rows of 8-bit RGB, width x height.
  // Throws KolvexError when it cannot be drawn.
  virtual std::vector<uint8_t> RgbRows(const TPicture& picture, int width, int height) = 0;
};

}  // namespace kolvex
