#pragma once
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "engine/Picture.h"
#include "engine/PictureDecoderChecks.h"
#include "platform/posix/GObjectPtr.h"
#include "platform/posix/PictureDecoderProtocol.h"

namespace kolvex {

struct DecodedPixels {
  GObjectPtr<GdkPixbuf> Pixbuf;
  int NaturalWidth = 0;  // the decoder's own size of the picture, in its pixels
  int NaturalHeight = 0;
};

// Decodes the bytes of a picture whose structure CheckPictureBytes accepted,
// through gdk-pixbuf (metafiles through their SVG). Runs in the decoder
// process only: these libraries may abort on a hostile file.
// Throws KolvexError when the decoder refuses them or is not installed.
DecodedPixels DecodePixels(const TPicture& picture, PictureKind kind, const DecodeSize& size);

}  // namespace kolvex
