#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/win32/GdiObjects.h"
#include "render/PdfPlatform.h"

namespace kolvex {

class GdiTextMetrics;

// The PDF writer's view of Windows: faces read from the fonts GDI selects
// (GetFontData, so collections and substitutes work as GDI draws them), the
// advances GdiTextMetrics measured, pictures drawn by GDI.
class GdiPdfPlatform : public PdfPlatform {
 public:
  explicit GdiPdfPlatform(GdiTextMetrics& metrics);

  TextMetrics& Metrics() override;
  std::shared_ptr<const TrueTypeFont> Face(const PageFont& font) override;
  void Advances(const PageFont& font, std::u16string_view text, std::vector<double>& out) override;
  std::vector<uint8_t> RgbRows(const TPicture& picture, int width, int height) override;

 private:
  std::shared_ptr<const TrueTypeFont> ReadFace(const PageFont& font);

  GdiTextMetrics& metrics_;
  OwnedDC dc_;
  // By family and the bold and italic bits: every size draws with the same face.
  std::map<std::pair<std::string, uint8_t>, std::shared_ptr<const TrueTypeFont>> faces_;
  std::map<std::string, std::shared_ptr<const TrueTypeFont>> byIdentity_;
  std::wstring units_;
  std::vector<int> advances_;
};

}  // namespace kolvex
