#pragma once
#include <cstdint>

namespace kolvex {

// How the library and its picture decoder process (kolvex-pictures) talk,
// over one socket that is the child's standard input and output. Requests
// and answers alternate until the library closes the socket. A request is a
// PictureRequest, then Length bytes of the picture. An answer is a
// PictureAnswer, then Width x Height pixels in the form asked (rows without
// padding) or, when it failed, TextLength bytes of the error's text. The two are built together,
// so the magic numbers change with any change of layout.
constexpr uint32_t kPictureRequestMagic = 0x3351564B;  // "KVQ3"
constexpr uint32_t kPictureAnswerMagic = 0x3141564B;   // "KVA1"

// The size to decode at, given the decoder's own size of the picture.
enum class DecodeRule : uint8_t {
  Natural,   // the decoder's own size
  Within,    // scaled down, keeping the proportions, to fit Width x Height
  Exact,     // Width x Height (metafiles are drawn at it)
  NoLarger,  // each side at most Width or Height
};

enum class PixelForm : uint8_t {
  CairoArgb,     // cairo's ARGB32: 4 bytes, premultiplied, native byte order
  RgbOverWhite,  // 3 bytes, red, green, blue, drawn over white paper
};

struct DecodeSize {
  DecodeRule Rule = DecodeRule::Natural;
  int32_t Width = 0;
  int32_t Height = 0;
};

struct PictureRequest {
  uint32_t Magic = kPictureRequestMagic;
  uint8_t Format = 0;  // a PictureFormat
  DecodeRule Rule = DecodeRule::Natural;
  PixelForm Form = PixelForm::CairoArgb;
  uint8_t Unused = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  uint32_t Length = 0;  // of the picture's bytes
};

struct PictureAnswer {
  uint32_t Magic = kPictureAnswerMagic;
  uint32_t Failed = 0;
  int32_t NaturalWidth = 0;  // the decoder's own size, 0 when it does not tell
  int32_t NaturalHeight = 0;
  int32_t Width = 0;  // the pixels that follow
  int32_t Height = 0;
  uint32_t TextLength = 0;
};

// What the child may use, so that no picture can exhaust the machine.
constexpr uint64_t kPictureDecoderMemory = 1536ull << 20;
constexpr int kPictureDecoderCpuSeconds = 20;
// The host waits no longer than this for the whole answer.
constexpr int kPictureDecoderWallSeconds = 30;
// A decoder waiting this long for the next picture ends; the library starts
// another when it needs one.
constexpr int kPictureDecoderIdleSeconds = 60;
// After this many pictures the library starts a fresh decoder, so that what
// the decoders keep from picture to picture never adds up to the limits.
constexpr int kPicturesPerDecoder = 500;
constexpr uint32_t kMaxAnswerText = 4096;

}  // namespace kolvex
