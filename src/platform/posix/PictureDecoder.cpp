#include "platform/PictureDecoder.h"

#include "engine/PictureDecoderChecks.h"
#include "platform/posix/PictureDecoderProcess.h"

namespace kolvex {

// Enough pixels to prove that the decoder accepts every byte, few enough to be cheap.
constexpr int kProbeSize = 64;

void DecodePicture(TPicture& picture) {
  PictureShape shape = CheckPictureBytes(picture.Format, picture.Bytes);
  DecodedPicture decoded =
      DecodeInChildProcess(picture, DecodeSize{DecodeRule::Within, kProbeSize, kProbeSize});
  if (shape.Width > 0 && shape.Height > 0) {
    picture.Width = shape.Width;
    picture.Height = shape.Height;
  } else {
    picture.Width = decoded.NaturalWidth;
    picture.Height = decoded.NaturalHeight;
  }
}

}  // namespace kolvex
