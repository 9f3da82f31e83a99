#pragma once
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <functional>
#include <utility>

#include "engine/Picture.h"
#include "engine/PictureDecoderChecks.h"
#include "platform/posix/GObjectPtr.h"

namespace kolvex {

struct DecodedPixels {
  GObjectPtr<GdkPixbuf> Pixbuf;
  int NaturalWidth = 0;  // the decoder's own size of the picture, in its pixels
  int NaturalHeight = 0;
};

// Given the decoder's own size (0 x 0 when it does not tell), the size to
// decode at; {0, 0} keeps it.
// Metafiles are drawn at that size, other pictures scaled to it.
using DecodeSize = std::function<std::pair<int, int>(int naturalWidth, int naturalHeight)>;

// Decodes the bytes of a picture whose structure CheckPictureBytes accepted.
// Throws KolvexError when the decoder refuses them or is not installed.
DecodedPixels DecodePixels(const TPicture& picture, PictureKind kind, const DecodeSize& size);

}  // namespace kolvex
