/*
 * Prepares a picture for drawing on a DC and draws it there. Decode picks one of three ways:
 * metafiles become an enhanced metafile handle, other formats are rendered by GDI+ into 32-bit
 * rows, and a BMP falls back to its own rows when GDI+ cannot be loaded. The result holds either
 * metafile_ or the pair info_ and rows_, and Draw chooses by that. Natural sizes are kept apart
 * from the size of the rows, which may be scaled down.
 */
#include "platform/win32/DrawablePicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/KolvexError.h"
#include "engine/Units.h"
#include "platform/win32/GdiPlus.h"

namespace kolvex {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableHeaderSize = 22;
constexpr std::size_t kFileHeaderSize = 14;
constexpr int kHighQualityBicubic = 7;
constexpr double kHimetricPerMM = 100;

// Little-endian reads without bounds checks: the caller makes sure that the bytes are there.
uint32_t U32(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// Signed, since metafile bounds may be negative: bytes FF FF give -1.
int16_t I16(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}

const char* FormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Bitmap:
      return "BMP";
    case PictureFormat::Icon:
      return "ICO";
    case PictureFormat::Jpeg:
      return "JPEG";
    case PictureFormat::Metafile:
      return "WMF/EMF";
  }
  return "";
}

[[noreturn]] void NotDecoded(PictureFormat format) {
  throw KolvexError(std::string("ERROR: El contenido no es una imagen ") + FormatName(format) +
                    " valida");
}

// An enhanced metafile starts with record type 1 and carries its signature at byte 40; the 44
// bytes asked for reach just past it.
bool IsEmf(const std::vector<uint8_t>& b) {
  return b.size() >= 44 && U32(b, 0) == 1 && U32(b, 40) == 0x464D4520;
}

HENHMETAFILE MetafileOf(const std::vector<uint8_t>& bytes) {
  if (bytes.size() > UINT32_MAX) return nullptr;
  if (IsEmf(bytes)) return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  if (bytes.size() > kPlaceableHeaderSize && U32(bytes, 0) == kPlaceableKey) {
    // The placeable header gives the picture's size; the records follow it.
    const int units = bytes[14] | bytes[15] << 8;
    if (units == 0) return nullptr;
    METAFILEPICT picture{};
    picture.mm = MM_ANISOTROPIC;
    // The bounds are in units per inch and the extent is in hundredths of a millimetre, 2540 to
    // the inch: a width of 2880 at 1440 units per inch gives 5080.
    picture.xExt = std::abs(I16(bytes, 10) - I16(bytes, 6)) * 2540 / units;
    picture.yExt = std::abs(I16(bytes, 12) - I16(bytes, 8)) * 2540 / units;
    return SetWinMetaFileBits(static_cast<UINT>(bytes.size() - kPlaceableHeaderSize),
                              bytes.data() + kPlaceableHeaderSize, nullptr, &picture);
  }
  return SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), nullptr, nullptr);
}

// Converts hundredths of a millimetre to screen pixels. The clamp keeps an empty frame at 1 pixel
// and the value within the range of int.
int FramePixels(LONG himetric) {
  const double pixels = std::round(std::abs(himetric) / kHimetricPerMM / kMMPerPixel);
  return static_cast<int>(std::clamp(pixels, 1.0, 1e9));
}

BITMAPINFOHEADER TopDownHeader(int width, int height) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  // A negative height marks the rows as running from top to bottom, the order in which GDI+ fills
  // them.
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  return header;
}

}  // namespace

DrawablePicture::~DrawablePicture() {
  if (metafile_) DeleteEnhMetaFile(metafile_);
}

std::unique_ptr<DrawablePicture> DrawablePicture::Decode(const TPicture& picture,
                                                         uint64_t maxPixels) {
  if (picture.Format == PictureFormat::Metafile) return FromMetafile(picture);
  // Null means only that GDI+ could not be loaded. Content that GDI+ refuses throws instead, so it
  // does not reach the fallback below.
  if (auto drawable = FromGdiPlus(picture, std::max<uint64_t>(maxPixels, 1))) return drawable;
  if (picture.Format == PictureFormat::Bitmap) return FromBitmapRows(picture);
  throw KolvexError(std::string("ERROR: No se pueden leer imagenes ") + FormatName(picture.Format) +
                    " sin GDI+ (gdiplus.dll)");
}

std::unique_ptr<DrawablePicture> DrawablePicture::FromMetafile(const TPicture& picture) {
  std::unique_ptr<DrawablePicture> drawable(new DrawablePicture);
  // Stored in the object at once, so that its destructor frees the handle if a check below throws.
  drawable->metafile_ = MetafileOf(picture.Bytes);
  if (!drawable->metafile_) NotDecoded(picture.Format);
  ENHMETAHEADER header{};
  if (!GetEnhMetaFileHeader(drawable->metafile_, sizeof header, &header))
    NotDecoded(picture.Format);
  drawable->naturalWidth_ = FramePixels(header.rclFrame.right - header.rclFrame.left);
  drawable->naturalHeight_ = FramePixels(header.rclFrame.bottom - header.rclFrame.top);
  return drawable;
}

std::unique_ptr<DrawablePicture> DrawablePicture::FromGdiPlus(const TPicture& picture,
                                                              uint64_t maxPixels) {
  const gdiplus::Api* api = gdiplus::Load();
  if (!api) return nullptr;
  MemoryStream stream(picture.Bytes);
  if (!stream.get()) throw KolvexError("ERROR: Memoria insuficiente para la imagen");
  gdiplus::GpBitmap* decoded = nullptr;
  if (api->CreateBitmapFromStream(stream.get(), &decoded) != gdiplus::kOk || !decoded)
    NotDecoded(picture.Format);
  // GDI+ may read the stream for as long as the image lives.
  GdiPlusImage source(api, reinterpret_cast<gdiplus::GpImage*>(decoded), stream.release());
  UINT width = 0, height = 0;
  if (api->GetImageWidth(source.get(), &width) != gdiplus::kOk ||
      api->GetImageHeight(source.get(), &height) != gdiplus::kOk || width == 0 || height == 0)
    NotDecoded(picture.Format);

  const double pixels = static_cast<double>(width) * height;
  // Both sides shrink by the square root of the excess, which keeps the proportions: 8192 x 8192
  // with room for 4096 x 4096 pixels has ratio 0.25 and scale 0.5.
  const double scale = pixels > maxPixels ? std::sqrt(maxPixels / pixels) : 1.0;
  // A very long, thin picture could round down to 0 on its short side, so each side keeps at least
  // 1 pixel.
  const int targetWidth = std::max(1, static_cast<int>(width * scale));
  const int targetHeight = std::max(1, static_cast<int>(height * scale));

  std::unique_ptr<DrawablePicture> drawable(new DrawablePicture);
  drawable->width_ = targetWidth;
  drawable->height_ = targetHeight;
  drawable->naturalWidth_ = static_cast<int>(std::min<UINT>(width, INT32_MAX));
  drawable->naturalHeight_ = static_cast<int>(std::min<UINT>(height, INT32_MAX));
  // White paper first: the picture is laid over it, transparent parts show white.
  drawable->rows_.assign(static_cast<std::size_t>(targetWidth) * targetHeight * 4, 0xFF);
  gdiplus::GpBitmap* rows = nullptr;
  // The bitmap uses rows_ as its own memory, so drawing on it fills rows_ directly. The vector
  // must not be resized while this bitmap is in use.
  if (api->CreateBitmapFromScan0(targetWidth, targetHeight, targetWidth * 4,
                                 gdiplus::kPixelFormat32bppARGB, drawable->rows_.data(),
                                 &rows) != gdiplus::kOk ||
      !rows)
    throw KolvexError("ERROR: Memoria insuficiente para la imagen");
  GdiPlusImage target(api, reinterpret_cast<gdiplus::GpImage*>(rows), nullptr);
  gdiplus::GpGraphics* graphics = nullptr;
  if (api->GetImageGraphicsContext(target.get(), &graphics) != gdiplus::kOk || !graphics)
    NotDecoded(picture.Format);
  api->SetInterpolationMode(graphics, kHighQualityBicubic);
  const gdiplus::GpStatus drawn =
      api->DrawImageRectI(graphics, source.get(), 0, 0, targetWidth, targetHeight);
  // Released before the status is tested, so that a failed drawing does not leak it.
  api->DeleteGraphics(graphics);
  if (drawn != gdiplus::kOk) NotDecoded(picture.Format);

  const BITMAPINFOHEADER header = TopDownHeader(targetWidth, targetHeight);
  // 32-bit rows need no colour table, so the header alone describes them.
  drawable->info_.resize(sizeof header);
  std::memcpy(drawable->info_.data(), &header, sizeof header);
  return drawable;
}

std::unique_ptr<DrawablePicture> DrawablePicture::FromBitmapRows(const TPicture& picture) {
  // The structure was checked when the picture was loaded: header, colours and rows are there.
  const std::vector<uint8_t>& bytes = picture.Bytes;
  if (bytes.size() < kFileHeaderSize + 12) NotDecoded(picture.Format);
  // Byte 10 of a BMP file holds the offset of its rows. What lies between the 14-byte file header
  // and that offset is the info header with any colour table.
  const std::size_t rowsAt = U32(bytes, 10);
  if (rowsAt <= kFileHeaderSize || rowsAt >= bytes.size()) NotDecoded(picture.Format);
  std::unique_ptr<DrawablePicture> drawable(new DrawablePicture);
  // Copied unchanged, since StretchDIBits accepts the file's own header and row layout.
  drawable->info_.assign(bytes.begin() + kFileHeaderSize, bytes.begin() + rowsAt);
  drawable->rows_.assign(bytes.begin() + rowsAt, bytes.end());
  drawable->width_ = drawable->naturalWidth_ = picture.Width;
  drawable->height_ = drawable->naturalHeight_ = picture.Height;
  return drawable;
}

void DrawablePicture::Draw(HDC dc, const RECT& dest) const {
  if (metafile_) {
    PlayEnhMetaFile(dc, metafile_, &dest);
    return;
  }
  // Without a header or rows there is nothing to draw, and the DC stays untouched.
  if (info_.empty() || rows_.empty()) return;
  const int previous = SetStretchBltMode(dc, HALFTONE);
  POINT origin{};
  SetBrushOrgEx(dc, 0, 0, &origin);  // halftoning asks for it
  StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0, 0,
                width_, height_, rows_.data(), reinterpret_cast<const BITMAPINFO*>(info_.data()),
                DIB_RGB_COLORS, SRCCOPY);
  // The brush origin and stretch mode belong to the caller's DC, so both are put back. A previous
  // mode of 0 means that setting it failed, and there is nothing to restore.
  SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
  if (previous) SetStretchBltMode(dc, previous);
}

}  // namespace kolvex
