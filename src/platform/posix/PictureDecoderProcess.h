#pragma once
#include <cstdint>
#include <vector>

#include "engine/Picture.h"
#include "platform/posix/PictureDecoderProtocol.h"

namespace kolvex {

struct DecodedPicture {
  int NaturalWidth = 0;  // the decoder's own size, 0 when it does not tell
  int NaturalHeight = 0;
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;  // PixelForm::CairoArgb: Width per row, no padding
  std::vector<uint8_t> Rgb;      // PixelForm::RgbOverWhite: 3 x Width per row
};

// Decodes a picture in the decoder process (kolvex-pictures, installed
// beside the library), under limits of memory and time. Whatever the
// picture does to the decoder, the host's process, its locale, its
// fontconfig and its standard error are left as they were. Throws
// KolvexError with the reason when the picture cannot be decoded, also when
// the decoder crashed, was killed or ran out of time on it twice, the second
// time a fresh decoder.
DecodedPicture DecodeInChildProcess(const TPicture& picture, const DecodeSize& size,
                                    PixelForm form = PixelForm::CairoArgb);

}  // namespace kolvex
