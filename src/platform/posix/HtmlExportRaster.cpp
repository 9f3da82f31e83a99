/*
 * Builds a converter that renders a picture onto a cairo surface and collects the PNG in memory
 * through a write callback.
 */
#include "platform/posix/HtmlExportRaster.h"

#include <cairo.h>

#include "engine/KolvexError.h"
#include "platform/posix/CairoPictures.h"

namespace kolvex {
namespace {

// cairo may call this many times for one image, so each piece is appended; a failure status makes
// the write fail.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  try {  // called from C: nothing may be thrown through it
    auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    return CAIRO_STATUS_NO_MEMORY;
  }
}

}  // namespace

HtmlPictureConverter CairoMetafileConverter(double dpi) {
  // `dpi` is captured by value because the converter outlives this call.
  return [dpi](const std::shared_ptr<const TPicture>& picture, double widthMM, double heightMM) {
    CairoPictures pictures(dpi);
    cairo_surface_t* surface = pictures.Surface(picture, {0, 0, widthMM, heightMM});
    std::vector<uint8_t> png;
    if (cairo_surface_write_to_png_stream(surface, AppendBytes, &png) != CAIRO_STATUS_SUCCESS)
      throw KolvexError("ERROR: No se puede convertir la imagen a PNG");
    return png;
  };
}

}  // namespace kolvex
