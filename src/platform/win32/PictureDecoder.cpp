// Pictures on Windows. Bitmaps are read here from their headers; the other
// formats need the system's picture decoder and are refused for now.
#include "platform/PictureDecoder.h"

#include <cstdint>
#include <cstdlib>

#include "engine/KolvexError.h"

namespace kolvex {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // OS/2 1.x: 16-bit width and height
constexpr uint32_t kInfoHeaderSize = 40;  // and every later header, which extends it

enum Compression : uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6
};

uint32_t Read16(const std::vector<uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Read32(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

[[noreturn]] void Invalid() { throw KolvexError("ERROR: Imagen BMP no valida"); }

struct BitmapHeader {
  int64_t width = 0, height = 0;  // height negative for a top-down bitmap
  uint32_t bitCount = 0, compression = kRgb, imageSize = 0;
};

BitmapHeader ReadHeader(const std::vector<uint8_t>& bytes) {
  const uint32_t headerSize = Read32(bytes, kFileHeaderSize);
  BitmapHeader header;
  if (headerSize == kCoreHeaderSize) {
    if (bytes.size() < kFileHeaderSize + kCoreHeaderSize) Invalid();
    header.width = Read16(bytes, 18);
    header.height = Read16(bytes, 20);
    header.bitCount = Read16(bytes, 24);
    return header;
  }
  if (headerSize < kInfoHeaderSize || bytes.size() < kFileHeaderSize + headerSize) Invalid();
  header.width = static_cast<int32_t>(Read32(bytes, 18));
  header.height = static_cast<int32_t>(Read32(bytes, 22));
  header.bitCount = Read16(bytes, 28);
  header.compression = Read32(bytes, 30);
  header.imageSize = Read32(bytes, 34);
  return header;
}

bool IsPixelDepth(uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// True when the file holds all the pixel data that its header announces.
bool HoldsPixels(const BitmapHeader& header, std::size_t pixelsAt, std::size_t fileSize) {
  if (pixelsAt > fileSize) return false;
  const uint64_t available = fileSize - pixelsAt;
  switch (header.compression) {
    case kRgb:
    case kBitFields:
    case kAlphaBitFields: {
      if (!IsPixelDepth(header.bitCount)) return false;
      const uint64_t stride = (static_cast<uint64_t>(header.width) * header.bitCount + 31) / 32 * 4;
      return stride * static_cast<uint64_t>(std::llabs(header.height)) <= available;
    }
    case kRle8:
    case kRle4:
      return available > 0;
    case kJpeg:
    case kPng:
      return header.imageSize > 0 && header.imageSize <= available;
    default:
      return false;
  }
}

void DecodeBitmap(TPicture& picture) {
  const std::vector<uint8_t>& bytes = picture.Bytes;
  if (bytes.size() < kFileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M') Invalid();
  const BitmapHeader header = ReadHeader(bytes);
  if (header.width <= 0 || header.height == 0) Invalid();
  if (!HoldsPixels(header, Read32(bytes, 10), bytes.size())) Invalid();
  picture.Width = static_cast<int>(header.width);
  picture.Height = static_cast<int>(std::llabs(header.height));
}

}  // namespace

void DecodePicture(TPicture& picture) {
  if (picture.Format != PictureFormat::Bitmap)
    throw KolvexError("ERROR: Formato de imagen no soportado");
  DecodeBitmap(picture);
}

}  // namespace kolvex
