#pragma once
#include <cstdint>
#include <span>

#include "engine/Picture.h"

namespace kolvex {

enum class PictureKind : uint8_t { Bmp, Ico, Jpeg, Wmf, Emf };

// Beyond these a picture is refused before it is decoded.
constexpr uint64_t kMaxPicturePixels = 100'000'000;
constexpr std::size_t kMaxPictureBytes = 256u << 20;

// What the structure of a picture's bytes says. Width and Height are in
// 96-dpi pixels, 0 when the header does not tell (an icon, a WMF without its
// placeable header): the decoder's size is used then.
struct PictureShape {
  PictureKind Kind = PictureKind::Bmp;
  int Width = 0;
  int Height = 0;
};

// Checks that the bytes are a whole picture of the format (every record,
// segment or row present) and within the size limits, without decoding
// pixels. Throws KolvexError when not.
PictureShape CheckPictureBytes(PictureFormat format, std::span<const uint8_t> bytes);

const char* PictureKindName(PictureKind kind);

}  // namespace kolvex
