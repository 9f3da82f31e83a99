#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Picture.h"

namespace kolvex {

// A picture in the form any DC draws, printers included: a metafile is
// played as the drawing it is; a bitmap, icon or JPEG becomes rows of pixels
// (decoded by GDI+), already laid over white paper so that no device needs to
// blend. A bitmap is drawn from its own rows where GDI+ is missing.
class DrawablePicture {
 public:
  // Decodes the whole picture; throws KolvexError when it cannot. Pixels
  // beyond maxPixels are not kept: the picture is scaled down to fit.
  static std::unique_ptr<DrawablePicture> Decode(const TPicture& picture,
                                                 uint64_t maxPixels = kMaxDrawnPixels);

  ~DrawablePicture();
  DrawablePicture(const DrawablePicture&) = delete;
  DrawablePicture& operator=(const DrawablePicture&) = delete;

  // Fills the rectangle of the DC with the picture (clipping is the caller's).
  void Draw(HDC dc, const RECT& dest) const;

  // The picture's own size: pixels of a raster picture (before any scaling
  // down), a metafile's frame in 96-dpi pixels.
  int NaturalWidth() const { return naturalWidth_; }
  int NaturalHeight() const { return naturalHeight_; }

  // 64 MB of rows: far more than a page shows, little enough for a 32-bit host.
  static constexpr uint64_t kMaxDrawnPixels = 16u << 20;

 private:
  DrawablePicture() = default;
  static std::unique_ptr<DrawablePicture> FromMetafile(const TPicture& picture);
  static std::unique_ptr<DrawablePicture> FromGdiPlus(const TPicture& picture, uint64_t maxPixels);
  static std::unique_ptr<DrawablePicture> FromBitmapRows(const TPicture& picture);

  HENHMETAFILE metafile_ = nullptr;
  // A device-independent bitmap: its header (with any colour table) and rows.
  std::vector<uint8_t> info_;
  std::vector<uint8_t> rows_;
  int width_ = 0, height_ = 0;  // of the rows
  int naturalWidth_ = 0, naturalHeight_ = 0;
};

}  // namespace kolvex
