// One picture format through the structure checks and the system's decoders
// (in this process, as the decoder process runs them), built once
// per format (KOLVEX_FUZZ_FORMAT and KOLVEX_FUZZ_KIND name the enumerators).
// KOLVEX_FUZZ_CHECKS_ONLY=1 in the environment stops after the checks.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "FuzzCheck.h"
#include "engine/PictureDecoderChecks.h"
#include "platform/posix/pictures/PixbufDecoder.h"

namespace {

constexpr kolvex::PictureFormat kFormat = kolvex::PictureFormat::KOLVEX_FUZZ_FORMAT;
constexpr kolvex::PictureKind kKind = kolvex::PictureKind::KOLVEX_FUZZ_KIND;

bool checksOnly = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* only = std::getenv("KOLVEX_FUZZ_CHECKS_ONLY");
  checksOnly = only && *only == '1';
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kolvex;
  PictureShape shape;
  try {
    shape = CheckPictureBytes(kFormat, std::span<const uint8_t>(data, size));
  } catch (const KolvexError& e) {
    fuzz::CheckError(e);
    return 0;
  }
  // A metafile of the other kind belongs to the other target.
  if (shape.Kind != kKind) return -1;
  KOLVEX_FUZZ_CHECK(shape.Width >= 0 && shape.Height >= 0);
  KOLVEX_FUZZ_CHECK(static_cast<uint64_t>(shape.Width) * static_cast<uint64_t>(shape.Height) <=
                    kMaxPicturePixels);
  if (checksOnly) return 0;
  TPicture picture;
  picture.Format = kFormat;
  picture.Bytes.assign(data, data + size);
  try {
    // As the decoder process probes a picture when its value is given.
    const DecodedPixels decoded = DecodePixels(picture, kKind, {DecodeRule::Within, 64, 64});
    KOLVEX_FUZZ_CHECK(decoded.Pixbuf != nullptr);
  } catch (const KolvexError& e) {
    fuzz::CheckError(e);
    return 0;
  }
  return 0;
}
