#include "engine/PictureDecoderChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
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

// A header or record that no sound file has: refused before any decoder
// sees it, with what was wrong.
[[noreturn]] void Absurd(PictureKind kind, const std::string& reason) {
  throw KolvexError(std::string("ERROR: La imagen ") + PictureKindName(kind) +
                    " no es valida: " + reason);
}

std::string At(uint64_t offset) { return " (byte " + std::to_string(offset) + ")"; }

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

// Up to 2^bits colours for a palette picture; a deeper one may carry a
// palette too, but never beyond the bytes of its picture, which end at `end`.
void CheckPalette(PictureKind kind, uint64_t paletteAt, uint64_t end, uint32_t bits,
                  uint64_t colours) {
  if (bits <= 8 && colours > (1u << bits))
    Absurd(kind, "su paleta dice " + std::to_string(colours) + " colores y " +
                     std::to_string(bits) + " bits por pixel permiten " +
                     std::to_string(1u << bits));
  if (paletteAt > end || colours * 4 > end - paletteAt)
    Absurd(kind, "su paleta dice " + std::to_string(colours) +
                     " colores, mas de los que caben en " + std::to_string(end) + " bytes");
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
  if (infoSize >= 40) CheckPalette(kind, 14 + infoSize, b.size(), bits, b.U32(46));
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
    // A PNG by its whole signature, as the ICO loader tells one: bytes that
    // only begin as one are a bitmap to it, whose header size is then "PNG".
    if (size >= 24 && b.Has(at, 24) && b.U32BE(at) == 0x89504E47 && b.U32BE(at + 4) == 0x0D0A1A0A) {
      CheckPixels(b.U32BE(at + 16), b.U32BE(at + 20));
      // A whole PNG ends with its empty IEND chunk; on a cut one gdk-pixbuf's
      // ICO loader allocated 1.7 GB.
      constexpr uint64_t kIend = 12;
      const uint64_t end = static_cast<uint64_t>(at) + size;
      if (size < 8 + 25 + kIend || b.U32BE(end - kIend) != 0 ||
          b.U32BE(end - kIend + 4) != 0x49454E44)  // "IEND"
        Incomplete(kind);
    } else if (size >= 40 && b.U32(at) >= 40) {
      int32_t w = b.I32(at + 4), h = b.I32(at + 8);
      if (w <= 0 || h == 0) NotThisFormat(kind);
      CheckPixels(static_cast<uint64_t>(w), static_cast<uint64_t>(std::abs(int64_t{h})) / 2);
      // The bitmap inside an icon has its header and palette within the icon's entry.
      if (b.U32(at) > size) Incomplete(kind);
      CheckPalette(kind, static_cast<uint64_t>(at) + b.U32(at), static_cast<uint64_t>(at) + size,
                   b.U16(at + 14), b.U32(at + 32));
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

// Text records whose character count runs past the record.
void CheckWmfRecord(const Bytes& b, uint64_t at, uint64_t bytes, uint16_t function) {
  constexpr PictureKind kind = PictureKind::Wmf;
  uint64_t needed = 0;
  if (function == 0x0521 && bytes >= 8) {  // TEXTOUT: length, text, y, x
    const uint64_t length = b.U16(at + 6);
    needed = 8 + length + (length & 1) + 4;
  } else if (function == 0x0A32 && bytes >= 14) {  // EXTTEXTOUT: y, x, count, options[, rect], text
    const uint64_t count = b.U16(at + 10);
    const bool rect = (b.U16(at + 12) & 0x0006) != 0;  // opaque or clipped
    needed = 14 + (rect ? 8 : 0) + count;
  } else {
    return;
  }
  if (needed > bytes)
    Absurd(kind, "un texto necesita " + std::to_string(needed) + " bytes y su registro tiene " +
                     std::to_string(bytes) + At(at));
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
  // Decoders allocate the largest record the header announces before reading any.
  const uint64_t largest = 2ull * b.U32(at + 12);
  if (largest > b.size() - at - 18)
    Absurd(kind, "anuncia un registro de " + std::to_string(largest) + " bytes en un archivo de " +
                     std::to_string(b.size()));
  for (at += 18;;) {
    if (!b.Has(at, 6)) Incomplete(kind);
    uint64_t bytes = 2ull * b.U32(at);
    uint16_t function = b.U16(at + 4);
    if (bytes < 6) NotThisFormat(kind);
    if (!b.Has(at, bytes)) Incomplete(kind);
    if (function == 0) break;  // end of file record
    CheckWmfRecord(b, at, bytes, function);
    at += bytes;
  }
  CheckPixels(shape.Width, shape.Height);
  return shape;
}

// Beyond these a font or a mapping is no picture a shop prints; the
// converters panic or divide by them.
constexpr int64_t kMaxEmfFontHeight = 1'000'000;
constexpr int64_t kMaxEmfExtent = 1 << 28;

// The sizes and counts inside an EMF record that decoders trust: each must
// stay within the record.
void CheckEmfRecord(const Bytes& b, uint64_t at, uint32_t type, uint64_t size) {
  constexpr PictureKind kind = PictureKind::Emf;
  auto within = [&](const char* what, uint64_t offset, uint64_t length) {
    if (offset > size || length > size - offset)
      Absurd(kind, std::string(what) + " ocupa " + std::to_string(offset + length) +
                       " bytes y su registro tiene " + std::to_string(size) + At(at));
  };
  // A field read below lies inside the record, else the record is too short.
  auto field = [&](uint64_t offset) {
    if (offset + 4 > size)
      Absurd(kind, "el registro " + std::to_string(type) + " es demasiado corto" + At(at));
    return b.U32(at + offset);
  };
  auto points = [&](uint64_t countAt, uint64_t pointsAt, uint64_t pointSize) {
    within("una lista de puntos", pointsAt, field(countAt) * pointSize);
  };
  // Bitmaps kept as offset and size pairs from the record's start, one for
  // its header and one for its bits, at each given place: the decoders read
  // the header at its offset whatever its size says.
  auto bitmaps = [&](std::initializer_list<uint64_t> pairsAt) {
    for (const uint64_t pairAt : pairsAt) {
      const uint64_t headerAt = field(pairAt), headerSize = field(pairAt + 4);
      const uint64_t bitsSize = field(pairAt + 12);
      within("un mapa de bits", headerAt, headerSize);
      within("un mapa de bits", field(pairAt + 8), bitsSize);
      if (headerSize == 0 && bitsSize == 0) continue;  // none given
      // A bitmap is its header first: the decoders read and compare all of it.
      const uint64_t told = headerSize >= 4 ? b.U32(at + headerAt) : 0;
      if (headerSize < 12 || told < 12 || told > headerSize)
        Absurd(kind, "un mapa de bits tiene una cabecera de " + std::to_string(told) +
                         " bytes en " + std::to_string(headerSize) + At(at));
    }
  };
  // A region's bytes, their size at sizeAt, from dataAt on.
  auto region = [&](uint64_t sizeAt, uint64_t dataAt) {
    within("una region", dataAt, field(sizeAt));
  };
  switch (type) {
    case 1: {  // header: the description
      const uint64_t length = field(64), offset = field(68);
      if (length > 0) within("la descripcion", offset, length * 2);
      break;
    }
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:  // poly-lines and beziers, 32-bit points
      points(24, 28, 8);
      break;
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:  // the same, 16-bit points
      points(24, 28, 4);
      break;
    case 7:
    case 8:
    case 90:
    case 91: {  // poly-polygons and poly-polylines
      const uint64_t polygons = field(24), count = field(28);
      within("una lista de poligonos", 32, polygons * 4);
      within("una lista de puntos", 32 + polygons * 4, count * (type >= 90 ? 4 : 8));
      break;
    }
    case 9:
    case 11: {  // window and viewport extents
      const int64_t cx = static_cast<int32_t>(field(8)), cy = static_cast<int32_t>(field(12));
      if (std::abs(cx) > kMaxEmfExtent || std::abs(cy) > kMaxEmfExtent)
        Absurd(kind,
               "una extension de " + std::to_string(cx) + " x " + std::to_string(cy) + At(at));
      break;
    }
    case 56:
    case 92:  // poly-draw: the points, then a kind byte for each
      points(24, 28, type == 56 ? 9 : 5);
      break;
    case 49:  // palette: its entry count is the high half of the word at 12
      within("una paleta", 16, (field(12) >> 16) * 4);
      break;
    case 50:  // palette entries
      within("una paleta", 20, field(16) * 4);
      break;
    case 70:  // comment
      within("un comentario", 12, field(8));
      break;
    case 71:  // fill region
      region(24, 32);
      break;
    case 72:  // frame region
      region(24, 40);
      break;
    case 73:
    case 74:  // invert and paint region
      region(24, 28);
      break;
    case 75:  // clipping region
      region(8, 16);
      break;
    case 76:
    case 77:  // bit blocks: a bitmap when the record is long enough
      if (size >= 100) bitmaps({84});
      break;
    case 78:  // masked bit block: the source and the mask
      bitmaps({84, 112});
      break;
    case 79:  // parallelogram bit block: the source and the mask
      bitmaps({96, 124});
      break;
    case 80:
    case 81:  // device-independent bitmaps
      bitmaps({48});
      break;
    case 93:
    case 94:  // brushes of a bitmap
      bitmaps({16});
      break;
    case 95:  // pen: a brush bitmap, then its dash lengths
      bitmaps({12});
      within("un estilo de linea", 52, field(48) * 4);
      break;
    case 112:
    case 113:  // colour profile: its name and data
      within("un perfil de color", 20, field(12) + field(16));
      break;
    case 121:
      within("un perfil de color", 24, field(16) + field(20));
      break;
    case 114:
    case 116:  // alpha and transparent blends
      bitmaps({84});
      break;
    case 118: {  // gradient: the vertices, then triangles or rectangles
      const uint64_t vertices = field(24), pieces = field(28);
      within("un degradado", 36, vertices * 16 + pieces * (field(32) == 2 ? 12 : 8));
      break;
    }
    case 82: {  // font: height and width in logical units
      const int64_t height = static_cast<int32_t>(field(12)),
                    width = static_cast<int32_t>(field(16));
      if (std::abs(height) > kMaxEmfFontHeight || std::abs(width) > kMaxEmfFontHeight)
        Absurd(kind, "una letra de " + std::to_string(std::abs(height)) + " de alto y " +
                         std::to_string(std::abs(width)) + " de ancho" + At(at));
      break;
    }
    case 83:
    case 84: {  // text: characters and, when given, their advances
      const uint64_t count = field(44), textAt = field(48), advancesAt = field(72);
      within("un texto", textAt, count * (type == 84 ? 2 : 1));
      const bool both = (field(52) & 0x2000) != 0;  // advances in both directions
      if (advancesAt != 0) within("las posiciones de un texto", advancesAt, count * (both ? 8 : 4));
      break;
    }
    default:
      break;
  }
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
    CheckEmfRecord(b, at, type, size);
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
