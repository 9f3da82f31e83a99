/*
 * Decodes a picture when it is first requested and returns the same cairo surface after that. The
 * bytes are checked, a size in device pixels is derived from the destination, a child process
 * decodes them, and the pixels are copied into a surface. A JPEG kept at its natural size also
 * carries its original bytes. The surfaces belong to the cache, so callers must not destroy them.
 */
#include "platform/posix/CairoPictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/KolvexError.h"
#include "engine/PictureDecoderChecks.h"
#include "engine/Units.h"
#include "platform/posix/PictureDecoderProcess.h"

namespace kolvex {
namespace {

// Metafiles drawn larger than this are drawn at it and scaled up.
constexpr double kMaxMetafilePixels = 32e6;

CairoSurfacePtr ToSurface(const DecodedPicture& decoded) {
  CairoSurfacePtr surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, decoded.Width, decoded.Height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw KolvexError("ERROR: No hay memoria para la imagen");
  // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards. Rows
  // are copied singly because the surface's stride may be wider than the decoded row.
  cairo_surface_flush(surface.get());
  unsigned char* target = cairo_image_surface_get_data(surface.get());
  const int targetStride = cairo_image_surface_get_stride(surface.get());
  const std::size_t rowBytes = static_cast<std::size_t>(decoded.Width) * sizeof(uint32_t);
  for (int y = 0; y < decoded.Height; ++y)
    std::memcpy(target + static_cast<std::ptrdiff_t>(y) * targetStride,
                decoded.Pixels.data() + static_cast<std::size_t>(y) * decoded.Width, rowBytes);
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// A PDF then embeds the file's own JPEG data instead of the decoded pixels.
void AttachJpeg(cairo_surface_t* surface, const std::shared_ptr<const TPicture>& picture) {
  using Keep = std::shared_ptr<const TPicture>;  // the surface may outlive the cache
  // The heap copy of the shared pointer keeps Bytes alive for cairo, which does not copy them. On
  // success the surface owns it and frees it through the callback; on failure unique_ptr does.
  auto keep = std::make_unique<Keep>(picture);
  cairo_status_t status = cairo_surface_set_mime_data(
      surface, CAIRO_MIME_TYPE_JPEG, picture->Bytes.data(), picture->Bytes.size(),
      [](void* data) { std::unique_ptr<Keep>(static_cast<Keep*>(data)); }, keep.get());
  if (status == CAIRO_STATUS_SUCCESS) keep.release();
}

// The small subtraction stops rounding noise from adding a pixel: 300.0000001 gives 300, not 301.
// The result is at least 1.
int DevicePixels(double mm, double dpi) {
  return std::max(1, static_cast<int>(std::ceil(mm / kMMPerInch * dpi - 1e-6)));
}

}  // namespace

cairo_surface_t* CairoPictures::Surface(const std::shared_ptr<const TPicture>& picture,
                                        const PageRect& dest) {
  // The key is the picture's address alone, so a later call with another destination gets the
  // surface made for the first.
  auto found = entries_.find(picture.get());
  if (found != entries_.end()) return found->second.Surface.get();

  PictureShape shape = CheckPictureBytes(picture->Format, picture->Bytes);
  bool metafile = shape.Kind == PictureKind::Wmf || shape.Kind == PictureKind::Emf;
  int shownWidth = DevicePixels(dest.W, dpi_), shownHeight = DevicePixels(dest.H, dpi_);
  if (metafile) {
    double pixels = static_cast<double>(shownWidth) * shownHeight;
    if (pixels > kMaxMetafilePixels) {
      // The root spreads the reduction over both sides: 8000 by 16000 is 128 million pixels, the
      // scale is 0.5, and 4000 by 8000 meets the limit.
      double scale = std::sqrt(kMaxMetafilePixels / pixels);
      shownWidth = std::max(1, static_cast<int>(shownWidth * scale));
      shownHeight = std::max(1, static_cast<int>(shownHeight * scale));
    }
  }
  // A picture larger than it is shown is decoded at the size shown.
  const DecodeSize size{metafile ? DecodeRule::Exact : DecodeRule::NoLarger, shownWidth,
                        shownHeight};
  DecodedPicture decoded;
  try {
    decoded = DecodeInChildProcess(*picture, size);
  } catch (const KolvexError& e) {
    // Its file was read long before; the decoder took it then at a smaller size.
    throw KolvexError(DamagedPictureText("", e.what()));
  }
  Entry entry{picture, ToSurface(decoded)};
  // The attached file must have the surface's own dimensions, so a JPEG that was decoded smaller
  // goes without it.
  bool wholeJpeg = shape.Kind == PictureKind::Jpeg &&
                   cairo_image_surface_get_width(entry.Surface.get()) == decoded.NaturalWidth &&
                   cairo_image_surface_get_height(entry.Surface.get()) == decoded.NaturalHeight;
  if (wholeJpeg) AttachJpeg(entry.Surface.get(), picture);
  return entries_.emplace(picture.get(), std::move(entry)).first->second.Surface.get();
}

}  // namespace kolvex
