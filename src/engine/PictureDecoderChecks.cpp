#include "engine/PictureDecoderChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/KolvexError.h"
#include "engine/Units.h"

namespace kolvex {
namespace {

// Little- and big-endian reads that answer false past the end.
class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> data) : data_(data) {}
  uint64_t size() const { return data_.size(); }
  bool Has(uint64_t offset, uint64_t count) const {
    return offset <= data_.size() && count <= data_.size() - offset;
  }
  uint8_t U8(uint64_t at) const { return data_[at]; }
  uint16_t U16(uint64_t at) const { return static_cast<uint16_t>(data_[at] | data_[at + 1] << 8); }
  uint32_t U32(uint64_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }
  int32_t I32(uint64_t at) const { return static_cast<int32_t>(U32(at)); }
  int16_t I16(uint64_t at) const { return static_cast<int16_t>(U16(at)); }
  uint16_t U16BE(uint64_t at) const {
    return static_cast<uint16_t>(data_[at] << 8 | data_[at + 1]);
  }
  uint32_t U32BE(uint64_t at) const {
    return static_cast<uint32_t>(U16BE(at)) << 16 | U16BE(at + 2);
  }

 private:
  std::span<const uint8_t> data_;
};

[[noreturn]] void NotThisFormat(PictureKind kind) {
  throw KolvexError(std::string("ERROR: El contenido no es una imagen ") + PictureKindName(kind) +
                    " valida");
}

[[noreturn]] void Incomplete(PictureKind kind) {
  throw KolvexError(std::string("ERROR: La imagen ") + PictureKindName(kind) + " esta incompleta");
}

void CheckPixels(uint64_t width, uint64_t height) {
  if (width > kMaxPicturePixels || height > kMaxPicturePixels || width * height > kMaxPicturePixels)
    throw KolvexError("ERROR: La imagen es demasiado grande (" + std::to_string(width) + " x " +
                      std::to_string(height) + " pixeles)");
}

int ToPixels(double mm) {
  double px = std::round(mm / kMMPerPixel);
  return px < 1 ? 1 : static_cast<int>(std::min(px, 1e9));
}

// Run-length coded rows end with the end-of-bitmap escape; a file cut before it is incomplete.
void CheckRle(const Bytes& b, uint64_t at, bool fourBit) {
  while (b.Has(at, 2)) {
    uint8_t count = b.U8(at), value = b.U8(at + 1);
    at += 2;
    if (count > 0) continue;
    if (value == 1) return;    // end of bitmap
    if (value == 0) continue;  // end of line
    if (value == 2) {          // delta: two more bytes
      at += 2;
      continue;
    }
    uint64_t n = fourBit ? (value + 1u) / 2 : value;  // absolute run
    at += n + (n & 1);
  }
  Incomplete(PictureKind::Bmp);
}

PictureShape CheckBmp(const Bytes& b) {
  constexpr PictureKind kind = PictureKind::Bmp;
  if (!b.Has(0, 18) || b.U8(0) != 'B' || b.U8(1) != 'M') NotThisFormat(kind);
  uint32_t pixelsAt = b.U32(10), infoSize = b.U32(14);
  int64_t width, height;
  uint32_t bits, compression = 0;
  if (infoSize == 12) {
    if (!b.Has(14, 12)) Incomplete(kind);
    width = b.U16(18);
    height = b.U16(20);
    bits = b.U16(24);
  } else if (infoSize >= 40 && infoSize <= 124) {
    if (!b.Has(14, infoSize)) Incomplete(kind);
    width = b.I32(18);
    height = b.I32(22);
    bits = b.U16(28);
    compression = b.U32(30);
  } else {
    NotThisFormat(kind);
  }
  if (height < 0) height = -height;  // top-down rows
  if (width <= 0 || height == 0) NotThisFormat(kind);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    NotThisFormat(kind);
  CheckPixels(width, height);
  if (pixelsAt < 14 + infoSize) NotThisFormat(kind);
  if (compression == 1 || compression == 2) {
    CheckRle(b, pixelsAt, compression == 2);
  } else if (compression == 0 || compression == 3 || compression == 6) {
    uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    if (!b.Has(pixelsAt, stride * static_cast<uint64_t>(height))) Incomplete(kind);
  } else {
    throw KolvexError("ERROR: Compresion de BMP no soportada");
  }
  return {kind, static_cast<int>(width), static_cast<int>(height)};
}

PictureShape CheckIco(const Bytes& b) {
  constexpr PictureKind kind = PictureKind::Ico;
  if (!b.Has(0, 6) || b.U16(0) != 0 || (b.U16(2) != 1 && b.U16(2) != 2) || b.U16(4) == 0)
    NotThisFormat(kind);
  uint32_t count = b.U16(4);
  if (!b.Has(6, 16ull * count)) Incomplete(kind);
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t entry = 6 + 16ull * i;
    uint32_t size = b.U32(entry + 8), at = b.U32(entry + 12);
    if (!b.Has(at, size)) Incomplete(kind);
    if (size >= 24 && b.Has(at, 24) && b.U8(at) == 0x89 && b.U8(at + 1) == 'P' &&
        b.U8(at + 2) == 'N' && b.U8(at + 3) == 'G') {
      CheckPixels(b.U32BE(at + 16), b.U32BE(at + 20));
    } else if (size >= 40 && b.U32(at) >= 40) {
      int32_t w = b.I32(at + 4), h = b.I32(at + 8);
      if (w <= 0 || h == 0) NotThisFormat(kind);
      CheckPixels(static_cast<uint64_t>(w), static_cast<uint64_t>(std::abs(int64_t{h})) / 2);
    } else {
      NotThisFormat(kind);
    }
  }
  return {kind, 0, 0};
}

PictureShape CheckJpeg(const Bytes& b) {
  constexpr PictureKind kind = PictureKind::Jpeg;
  if (!b.Has(0, 3) || b.U8(0) != 0xFF || b.U8(1) != 0xD8 || b.U8(2) != 0xFF) NotThisFormat(kind);
  uint64_t at = 2;
  int width = 0, height = 0;
  bool scanned = false;
  while (true) {
    while (b.Has(at, 2) && b.U8(at) == 0xFF && b.U8(at + 1) == 0xFF) ++at;  // fill bytes
    if (!b.Has(at, 2)) Incomplete(kind);
    if (b.U8(at) != 0xFF) NotThisFormat(kind);
    uint8_t marker = b.U8(at + 1);
    if (marker == 0xD9) break;  // end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (!b.Has(at + 2, 2)) Incomplete(kind);
    uint16_t length = b.U16BE(at + 2);
    if (length < 2) NotThisFormat(kind);
    if (!b.Has(at + 2, length)) Incomplete(kind);
    bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7) NotThisFormat(kind);
      height = b.U16BE(at + 5);
      width = b.U16BE(at + 7);
      if (width == 0 || height == 0) NotThisFormat(kind);
      CheckPixels(width, height);
    }
    at += 2 + length;
    if (marker != 0xDA) continue;
    if (width == 0) NotThisFormat(kind);  // a scan before its frame
    scanned = true;
    // Entropy-coded data runs to the next marker that is neither a stuffed zero nor a restart.
    while (true) {
      if (!b.Has(at, 2)) Incomplete(kind);
      if (b.U8(at) == 0xFF) {
        uint8_t next = b.U8(at + 1);
        if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) break;
      }
      ++at;
    }
  }
  if (!scanned) Incomplete(kind);
  return {kind, width, height};
}

PictureShape CheckWmf(const Bytes& b) {
  constexpr PictureKind kind = PictureKind::Wmf;
  PictureShape shape{kind, 0, 0};
  uint64_t at = 0;
  if (b.Has(0, 4) && b.U32(0) == 0x9AC6CDD7) {  // placeable header: the picture's size
    if (!b.Has(0, 22)) Incomplete(kind);
    int width = std::abs(b.I16(10) - b.I16(6)), height = std::abs(b.I16(12) - b.I16(8));
    uint16_t unitsPerInch = b.U16(14);
    if (unitsPerInch == 0 || width == 0 || height == 0) NotThisFormat(kind);
    shape.Width = ToPixels(width * kMMPerInch / unitsPerInch);
    shape.Height = ToPixels(height * kMMPerInch / unitsPerInch);
    at = 22;
  }
  if (!b.Has(at, 18)) {
    if (at == 0) NotThisFormat(kind);
    Incomplete(kind);
  }
  uint16_t type = b.U16(at), headerWords = b.U16(at + 2), version = b.U16(at + 4);
  if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x100 && version != 0x300))
    NotThisFormat(kind);
  for (at += 18;;) {
    if (!b.Has(at, 6)) Incomplete(kind);
    uint64_t bytes = 2ull * b.U32(at);
    uint16_t function = b.U16(at + 4);
    if (function == 0) break;  // end of file record
    if (bytes < 6) NotThisFormat(kind);
    if (!b.Has(at, bytes)) Incomplete(kind);
    at += bytes;
  }
  CheckPixels(shape.Width, shape.Height);
  return shape;
}

PictureShape CheckEmf(const Bytes& b) {
  constexpr PictureKind kind = PictureKind::Emf;
  if (!b.Has(0, 88) || b.U32(0) != 1 || b.U32(40) != 0x464D4520) NotThisFormat(kind);
  // The frame is in hundredths of a millimetre; an empty one leaves the bounds, in pixels.
  int64_t frameW = int64_t{b.I32(32)} - b.I32(24), frameH = int64_t{b.I32(36)} - b.I32(28);
  int64_t boundsW = int64_t{b.I32(16)} - b.I32(8) + 1, boundsH = int64_t{b.I32(20)} - b.I32(12) + 1;
  PictureShape shape{kind, 0, 0};
  if (frameW > 0 && frameH > 0) {
    shape.Width = ToPixels(frameW / 100.0);
    shape.Height = ToPixels(frameH / 100.0);
  } else if (boundsW > 0 && boundsH > 0) {
    CheckPixels(boundsW, boundsH);
    shape.Width = static_cast<int>(boundsW);
    shape.Height = static_cast<int>(boundsH);
  } else {
    NotThisFormat(kind);
  }
  if (b.U32(48) > b.size()) Incomplete(kind);
  for (uint64_t at = 0;;) {
    if (!b.Has(at, 8)) Incomplete(kind);
    uint32_t type = b.U32(at), size = b.U32(at + 4);
    if (size < 8 || size % 4 != 0) NotThisFormat(kind);
    if (!b.Has(at, size)) Incomplete(kind);
    if (type == 14) break;  // end of file record
    at += size;
  }
  CheckPixels(shape.Width, shape.Height);
  return shape;
}

}  // namespace

const char* PictureKindName(PictureKind kind) {
  switch (kind) {
    case PictureKind::Bmp:
      return "BMP";
    case PictureKind::Ico:
      return "ICO";
    case PictureKind::Jpeg:
      return "JPEG";
    case PictureKind::Wmf:
      return "WMF";
    case PictureKind::Emf:
      return "EMF";
  }
  return "";
}

PictureShape CheckPictureBytes(PictureFormat format, std::span<const uint8_t> data) {
  if (data.size() > kMaxPictureBytes)
    throw KolvexError("ERROR: La imagen es demasiado grande (mas de 256 MB)");
  Bytes b(data);
  switch (format) {
    case PictureFormat::Bitmap:
      return CheckBmp(b);
    case PictureFormat::Icon:
      return CheckIco(b);
    case PictureFormat::Jpeg:
      return CheckJpeg(b);
    case PictureFormat::Metafile:
      // One extension family, two formats: the header tells them apart.
      if (b.Has(0, 44) && b.U32(0) == 1 && b.U32(40) == 0x464D4520) return CheckEmf(b);
      return CheckWmf(b);
  }
  NotThisFormat(PictureKind::Bmp);
}

}  // namespace kolvex
