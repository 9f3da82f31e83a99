// One picture format through the structure checks and the decoder, built once
// per format (KOLVEX_FUZZ_PICTURE_<format>). KOLVEX_FUZZ_CHECKS_ONLY=1 in the
// environment stops after the checks, for hunting in our own code alone.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "FuzzCheck.h"
#include "engine/PictureDecoderChecks.h"
#include "platform/PictureDecoder.h"

namespace {

#if defined(KOLVEX_FUZZ_PICTURE_bmp)
constexpr kolvex::PictureFormat kFormat = kolvex::PictureFormat::Bitmap;
constexpr kolvex::PictureKind kKind = kolvex::PictureKind::Bmp;
#elif defined(KOLVEX_FUZZ_PICTURE_ico)
constexpr kolvex::PictureFormat kFormat = kolvex::PictureFormat::Icon;
constexpr kolvex::PictureKind kKind = kolvex::PictureKind::Ico;
#elif defined(KOLVEX_FUZZ_PICTURE_jpeg)
constexpr kolvex::PictureFormat kFormat = kolvex::PictureFormat::Jpeg;
constexpr kolvex::PictureKind kKind = kolvex::PictureKind::Jpeg;
#elif defined(KOLVEX_FUZZ_PICTURE_wmf)
constexpr kolvex::PictureFormat kFormat = kolvex::PictureFormat::Metafile;
constexpr kolvex::PictureKind kKind = kolvex::PictureKind::Wmf;
#elif defined(KOLVEX_FUZZ_PICTURE_emf)
constexpr kolvex::PictureFormat kFormat = kolvex::PictureFormat::Metafile;
constexpr kolvex::PictureKind kKind = kolvex::PictureKind::Emf;
#else
#error "KOLVEX_FUZZ_PICTURE_<format> names the format"
#endif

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
    DecodePicture(picture);
  } catch (const KolvexError& e) {
    fuzz::CheckError(e);
    return 0;
  }
  KOLVEX_FUZZ_CHECK(picture.Width > 0 && picture.Height > 0);
  return 0;
}
