// Pictures on Windows: the bytes are checked for a whole picture of their
// format as on every system, then decoded as they will be drawn (GDI+ for
// bitmaps, icons and JPEG; GDI for metafiles), so a picture that loads also
// prints.
#include "platform/PictureDecoder.h"

#include "engine/PictureDecoderChecks.h"
#include "platform/win32/DrawablePicture.h"

namespace kolvex {
namespace {

// Enough pixels to prove that the decoder takes every byte, few enough to be cheap.
constexpr uint64_t kProbePixels = 64 * 64;

}  // namespace

void DecodePicture(TPicture& picture) {
  const PictureShape shape = CheckPictureBytes(picture.Format, picture.Bytes);
  picture.Width = shape.Width;
  picture.Height = shape.Height;
  const auto decoded = DrawablePicture::Decode(picture, kProbePixels);
  // A header without the size (an icon, a metafile without its placeable
  // header) leaves it to the decoder.
  if (picture.Width <= 0 || picture.Height <= 0) {
    picture.Width = decoded->NaturalWidth();
    picture.Height = decoded->NaturalHeight();
  }
}

}  // namespace kolvex
