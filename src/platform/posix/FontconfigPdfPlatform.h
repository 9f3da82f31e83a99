#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "render/PdfPlatform.h"

namespace kolvex {

class FontFileTextMetrics;

// The PDF writer's view of Linux: the face files fontconfig gives for the
// layout's fonts (a face of a .ttc collection as well), the advances the
// layout measured, pictures decoded as the screen and PNG draw them. A face
// that is not TrueType (a CFF-flavoured .otf) is embedded as the TrueType
// face fontconfig gives for the same family, or the sans-serif one: the
// layout's advances still place every glyph.
class FontconfigPdfPlatform : public PdfPlatform {
 public:
  explicit FontconfigPdfPlatform(FontFileTextMetrics& metrics) : metrics_(metrics) {}

  TextMetrics& Metrics() override;
  std::shared_ptr<const TrueTypeFont> Face(const PageFont& font) override;
  void Advances(const PageFont& font, std::u16string_view text, std::vector<double>& out) override;
  std::vector<uint8_t> RgbRows(const TPicture& picture, int width, int height) override;

 private:
  FontFileTextMetrics& metrics_;
  // By family and the bold and italic bits: every size draws with the same face.
  using FaceMap = std::map<std::pair<std::string, uint8_t>, std::shared_ptr<const TrueTypeFont>>;
  FaceMap faces_;
  const FaceMap::value_type* last_ = nullptr;
};

}  // namespace kolvex
