#include "platform/posix/CairoPictures.h"

#include <algorithm>
#include <cmath>

#include "engine/KolvexError.h"
#include "engine/Units.h"
#include "platform/posix/PictureDecoderPixbuf.h"

namespace kolvex {
namespace {

// Metafiles drawn larger than this are drawn at it and scaled up.
constexpr double kMaxMetafilePixels = 32e6;

CairoSurfacePtr ToSurface(GdkPixbuf* pixbuf) {
  int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  int sourceStride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* source = gdk_pixbuf_read_pixels(pixbuf);
  CairoSurfacePtr surface(
      cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw KolvexError("ERROR: No hay memoria para la imagen");
  cairo_surface_flush(surface.get());
  unsigned char* target = cairo_image_surface_get_data(surface.get());
  int targetStride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    const guchar* in = source + static_cast<std::ptrdiff_t>(y) * sourceStride;
    auto* out = reinterpret_cast<uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * targetStride);
    for (int x = 0; x < width; ++x, in += channels) {
      uint32_t a = alpha ? in[3] : 255;
      // Cairo keeps colours premultiplied by alpha.
      auto premultiply = [a](uint32_t c) { return (c * a + 127) / 255; };
      out[x] = a << 24 | premultiply(in[0]) << 16 | premultiply(in[1]) << 8 | premultiply(in[2]);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

// A PDF then embeds the file's own JPEG data instead of the decoded pixels.
void AttachJpeg(cairo_surface_t* surface, const std::shared_ptr<const TPicture>& picture) {
  using Keep = std::shared_ptr<const TPicture>;  // the surface may outlive the cache
  auto keep = std::make_unique<Keep>(picture);
  cairo_status_t status = cairo_surface_set_mime_data(
      surface, CAIRO_MIME_TYPE_JPEG, picture->Bytes.data(), picture->Bytes.size(),
      [](void* data) { std::unique_ptr<Keep>(static_cast<Keep*>(data)); }, keep.get());
  if (status == CAIRO_STATUS_SUCCESS) keep.release();
}

int DevicePixels(double mm, double dpi) {
  return std::max(1, static_cast<int>(std::ceil(mm / kMMPerInch * dpi - 1e-6)));
}

}  // namespace

cairo_surface_t* CairoPictures::Surface(const std::shared_ptr<const TPicture>& picture,
                                        const PageRect& dest) {
  auto found = entries_.find(picture.get());
  if (found != entries_.end()) return found->second.Surface.get();

  PictureShape shape = CheckPictureBytes(picture->Format, picture->Bytes);
  bool metafile = shape.Kind == PictureKind::Wmf || shape.Kind == PictureKind::Emf;
  int shownWidth = DevicePixels(dest.W, dpi_), shownHeight = DevicePixels(dest.H, dpi_);
  if (metafile) {
    double pixels = static_cast<double>(shownWidth) * shownHeight;
    if (pixels > kMaxMetafilePixels) {
      double scale = std::sqrt(kMaxMetafilePixels / pixels);
      shownWidth = std::max(1, static_cast<int>(shownWidth * scale));
      shownHeight = std::max(1, static_cast<int>(shownHeight * scale));
    }
  }
  auto size = [&](int width, int height) -> std::pair<int, int> {
    if (metafile) return {shownWidth, shownHeight};
    // A picture larger than it is shown is decoded at the size shown.
    return {std::min(width, shownWidth), std::min(height, shownHeight)};
  };
  DecodedPixels decoded = DecodePixels(*picture, shape.Kind, size);
  Entry entry{picture, ToSurface(decoded.Pixbuf.get())};
  bool wholeJpeg = shape.Kind == PictureKind::Jpeg &&
                   cairo_image_surface_get_width(entry.Surface.get()) == decoded.NaturalWidth &&
                   cairo_image_surface_get_height(entry.Surface.get()) == decoded.NaturalHeight;
  if (wholeJpeg) AttachJpeg(entry.Surface.get(), picture);
  return entries_.emplace(picture.get(), std::move(entry)).first->second.Surface.get();
}

}  // namespace kolvex
