#include "platform/PictureDecoder.h"

#include <algorithm>

#include "engine/PictureDecoderChecks.h"
#include "platform/posix/PictureDecoderPixbuf.h"

namespace kolvex {
namespace {

// Enough pixels to prove that the decoder accepts every byte, few enough to be cheap.
constexpr int kProbeSize = 64;

std::pair<int, int> ProbeSize(int width, int height) {
  if (width <= kProbeSize && height <= kProbeSize) return {0, 0};
  double scale = static_cast<double>(kProbeSize) / std::max(width, height);
  return {std::max(1, static_cast<int>(width * scale)),
          std::max(1, static_cast<int>(height * scale))};
}

}  // namespace

void DecodePicture(TPicture& picture) {
  PictureShape shape = CheckPictureBytes(picture.Format, picture.Bytes);
  DecodedPixels decoded = DecodePixels(picture, shape.Kind, ProbeSize);
  if (shape.Width > 0 && shape.Height > 0) {
    picture.Width = shape.Width;
    picture.Height = shape.Height;
  } else {
    picture.Width = decoded.NaturalWidth;
    picture.Height = decoded.NaturalHeight;
  }
}

}  // namespace kolvex
