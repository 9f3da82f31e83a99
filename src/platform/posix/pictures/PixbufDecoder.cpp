/*
 * Turns a picture's bytes into a GdkPixbuf, with metafiles going through SVG first. DecodePixels
 * feeds a gdk-pixbuf loader, and while it writes or closes, the loader calls OnSizePrepared, which
 * picks the output size before the pixels are drawn. The two share a SizeRequest: the wanted size
 * goes in, and the natural size, a too-large mark and a resized mark come out. These results are
 * read only once the loader is closed. A refused size is reported ahead of any read error.
 */
#include "platform/posix/pictures/PixbufDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/KolvexError.h"
#include "platform/posix/pictures/MetafileSvg.h"

namespace kolvex {
namespace {

const char* LoaderType(PictureKind kind) {
  switch (kind) {
    case PictureKind::Bmp:
      return "bmp";
    case PictureKind::Ico:
      return "ico";
    case PictureKind::Jpeg:
      return "jpeg";
    case PictureKind::Wmf:
    case PictureKind::Emf:
      return "svg";  // metafiles are drawn from their SVG
  }
  return "";
}

struct SizeRequest {
  const DecodeSize* Size;
  int NaturalWidth = 0, NaturalHeight = 0;  // 0 when the decoder does not tell
  bool Resized = false;
  bool TooLarge = false;
};

// {0, 0} keeps the decoder's own size.
std::pair<int, int> SizeFor(const DecodeSize& size, int width, int height) {
  // Exact stretches to the given size. NoLarger caps each side by itself, so proportions can
  // change: 4000 x 3000 under 1000 x 2000 gives 1000 x 2000. Within keeps proportions and never
  // enlarges: 4000 x 3000 within 1000 x 1000 has scale min(0.25, 0.33) and gives 1000 x 750.
  switch (size.Rule) {
    case DecodeRule::Natural:
      return {0, 0};
    case DecodeRule::Exact:
      return {size.Width, size.Height};
    case DecodeRule::NoLarger:
      return {std::min(width, size.Width), std::min(height, size.Height)};
    case DecodeRule::Within: {
      if (width <= size.Width && height <= size.Height) return {0, 0};
      double scale = std::min(static_cast<double>(size.Width) / std::max(width, 1),
                              static_cast<double>(size.Height) / std::max(height, 1));
      return {std::max(1, static_cast<int>(width * scale)),
              std::max(1, static_cast<int>(height * scale))};
    }
  }
  return {0, 0};
}

void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* request = static_cast<SizeRequest*>(data);
  width = std::max(width, 0);  // -1: the decoder does not know before it draws
  height = std::max(height, 0);
  request->NaturalWidth = width;
  request->NaturalHeight = height;
  // Multiplied in 64 bits, as two large int sides would overflow 32.
  uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (pixels > kMaxPicturePixels) {
    request->TooLarge = true;
    gdk_pixbuf_loader_set_size(loader, 1, 1);  // keep the decoder from allocating it
    return;
  }
  auto [w, h] = SizeFor(*request->Size, width, height);
  // An unknown size (0) under NoLarger or Within yields a 0 here, so the loader keeps its own
  // size.
  if (w > 0 && h > 0 && (w != width || h != height)) {
    gdk_pixbuf_loader_set_size(loader, w, h);
    request->Resized = true;
  }
}

std::string Describe(GError* error) {
  std::string text = error && error->message ? error->message : "";
  g_clear_error(&error);
  return text;
}

}  // namespace

DecodedPixels DecodePixels(const TPicture& picture, PictureKind kind, const DecodeSize& size) {
  const char* name = PictureKindName(kind);
  // Declared outside the branch because data points into it until the loader has been written.
  std::string svg;
  const guchar* data = picture.Bytes.data();
  gsize length = picture.Bytes.size();
  if (kind == PictureKind::Wmf || kind == PictureKind::Emf) {
    svg = MetafileToSvg(kind, picture.Bytes);
    data = reinterpret_cast<const guchar*>(svg.data());
    length = svg.size();
  }
  // Made after the conversion: a loader dropped unused warns on standard error.
  GError* error = nullptr;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(LoaderType(kind), &error));
  if (!loader) {
    g_clear_error(&error);
    throw KolvexError(std::string("ERROR: No hay decodificador para imagenes ") + name);
  }
  SizeRequest request{&size};
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(OnSizePrepared), &request);
  bool written = gdk_pixbuf_loader_write(loader.get(), data, length, &error);
  std::string reason = written ? "" : Describe(error);
  // Describe freed the error through its own copy of the pointer. This one must be null again
  // before it is passed on.
  error = nullptr;
  // Always closed, also after a failed write, so the loader finishes cleanly.
  bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error : nullptr);
  if (written && !closed) reason = Describe(error);
  if (request.TooLarge) {
    throw KolvexError("ERROR: La imagen es demasiado grande (" +
                      std::to_string(request.NaturalWidth) + " x " +
                      std::to_string(request.NaturalHeight) + " pixeles)");
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!written || !closed || !pixbuf) {
    throw KolvexError(std::string("ERROR: La imagen ") + name + " no se puede leer" +
                      (reason.empty() ? "" : ": " + reason));
  }
  DecodedPixels decoded;
  // The loader owns the pixbuf it hands out, so a reference of our own keeps it alive after the
  // loader is gone.
  decoded.Pixbuf.reset(GDK_PIXBUF(g_object_ref(pixbuf)));
  decoded.NaturalWidth = request.NaturalWidth;
  decoded.NaturalHeight = request.NaturalHeight;
  // When the size was not told beforehand, the drawn pixbuf's size stands in for it, unless we
  // resized it: then its size is the requested one, not the natural one.
  if ((decoded.NaturalWidth == 0 || decoded.NaturalHeight == 0) && !request.Resized) {
    decoded.NaturalWidth = gdk_pixbuf_get_width(pixbuf);
    decoded.NaturalHeight = gdk_pixbuf_get_height(pixbuf);
  }
  return decoded;
}

}  // namespace kolvex
