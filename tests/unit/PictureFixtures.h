#pragma once
// Pictures made in the test: byte by byte where the format is small enough
// to write by hand (PictureBytes.h), through gdk-pixbuf's savers where it is not.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "PictureBytes.h"
#include "TempDir.h"

namespace kolvex::testing {

// A picture of one colour saved by gdk-pixbuf ("jpeg", "ico", "png").
inline ByteVector MakeWithPixbuf(const char* type, int width, int height, uint32_t rgb) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, rgb << 8 | 0xFF);
  gchar* buffer = nullptr;
  gsize size = 0;
  ByteVector bytes;
  if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, nullptr))
    bytes.assign(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

}  // namespace kolvex::testing
