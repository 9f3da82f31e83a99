#pragma once
#include <objidl.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kolvex {

// GDI+'s flat API, loaded from gdiplus.dll on first need, so that the
// library still starts on a system without it (then only bitmaps and
// metafiles are drawn). Started once per process and never shut down: the
// shutdown may not run while the loader lock is held, and the process
// ending takes it down.
namespace gdiplus {

struct GpImage;
struct GpBitmap;
struct GpGraphics;
using GpStatus = int;
constexpr GpStatus kOk = 0;
using PixelFormat = int;
constexpr PixelFormat kPixelFormat32bppARGB = 0x26200A;
constexpr PixelFormat kPixelFormat32bppRGB = 0x22009;
constexpr int kImageLockModeRead = 1;

struct BitmapData {
  UINT Width;
  UINT Height;
  INT Stride;
  PixelFormat Format;
  void* Scan0;
  UINT_PTR Reserved;
};

struct GpRect {
  INT X, Y, Width, Height;
};

struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* DllName;
  const WCHAR* FormatDescription;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
  DWORD Flags;
  DWORD Version;
  DWORD SigCount;
  DWORD SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};

struct Api {
  GpStatus(WINAPI* CreateBitmapFromStream)(IStream*, GpBitmap**);
  GpStatus(WINAPI* CreateBitmapFromScan0)(INT, INT, INT, PixelFormat, BYTE*, GpBitmap**);
  GpStatus(WINAPI* DisposeImage)(GpImage*);
  GpStatus(WINAPI* GetImageWidth)(GpImage*, UINT*);
  GpStatus(WINAPI* GetImageHeight)(GpImage*, UINT*);
  GpStatus(WINAPI* BitmapLockBits)(GpBitmap*, const GpRect*, UINT, PixelFormat, BitmapData*);
  GpStatus(WINAPI* BitmapUnlockBits)(GpBitmap*, BitmapData*);
  GpStatus(WINAPI* BitmapSetResolution)(GpBitmap*, float, float);
  GpStatus(WINAPI* GetImageGraphicsContext)(GpImage*, GpGraphics**);
  GpStatus(WINAPI* DeleteGraphics)(GpGraphics*);
  GpStatus(WINAPI* SetInterpolationMode)(GpGraphics*, int);
  GpStatus(WINAPI* DrawImageRectI)(GpGraphics*, GpImage*, INT, INT, INT, INT);
  GpStatus(WINAPI* GetImageEncodersSize)(UINT*, UINT*);
  GpStatus(WINAPI* GetImageEncoders)(UINT, UINT, ImageCodecInfo*);
  GpStatus(WINAPI* SaveImageToStream)(GpImage*, IStream*, const CLSID*, const void*);
};

// The started library; null where gdiplus.dll is missing or will not start.
const Api* Load();

}  // namespace gdiplus

// A GDI+ image, disposed with its owner, with the stream it may read from
// for as long as it lives.
class GdiPlusImage {
 public:
  GdiPlusImage() = default;
  GdiPlusImage(const gdiplus::Api* api, gdiplus::GpImage* image, IStream* stream)
      : api_(api), image_(image), stream_(stream) {}
  ~GdiPlusImage();
  GdiPlusImage(GdiPlusImage&& other) noexcept;
  GdiPlusImage& operator=(GdiPlusImage&& other) noexcept;
  GdiPlusImage(const GdiPlusImage&) = delete;
  GdiPlusImage& operator=(const GdiPlusImage&) = delete;

  gdiplus::GpImage* get() const { return image_; }
  gdiplus::GpBitmap* bitmap() const { return reinterpret_cast<gdiplus::GpBitmap*>(image_); }
  explicit operator bool() const { return image_ != nullptr; }

 private:
  void Release();
  const gdiplus::Api* api_ = nullptr;
  gdiplus::GpImage* image_ = nullptr;
  IStream* stream_ = nullptr;
};

// A stream over a copy of the bytes, released with its owner.
class MemoryStream {
 public:
  // Empty (null) when the system cannot make one; an empty span gives a
  // writable stream with nothing in it.
  explicit MemoryStream(std::span<const uint8_t> bytes = {});
  ~MemoryStream();
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  IStream* get() const { return stream_; }
  // Hands the stream over; the caller releases it.
  IStream* release();
  // Everything written to the stream so far; false when it cannot be read.
  bool ReadAll(std::vector<uint8_t>& out) const;

 private:
  IStream* stream_ = nullptr;
};

}  // namespace kolvex
