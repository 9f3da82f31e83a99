/*
 * Binds GDI+ and the OLE stream functions at run time and owns the images and streams made with
 * them. Load and Streams each bind their library once and return null, then and later, if anything
 * is missing. MemoryStream puts bytes into global memory behind an IStream and reads them back,
 * and GdiPlusImage holds an image together with the stream it depends on.
 */
#include "platform/win32/GdiPlus.h"

#include <cstring>
#include <mutex>
#include <utility>

#include "platform/win32/SystemLibrary.h"

namespace kolvex {
namespace gdiplus {
namespace {

// GdiplusStartup reads this as raw memory, so the order and types of the fields must stay as they
// are.
struct StartupInput {
  UINT32 GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
using StartupFunction = GpStatus(WINAPI*)(ULONG_PTR*, const StartupInput*, void*);

// Stops at the first function that is missing and leaves the table half filled; Start then returns
// null, so callers do not get to see it.
bool BindAll(HMODULE module, Api& api) {
  return BindFunction(module, "GdipCreateBitmapFromStream", api.CreateBitmapFromStream) &&
         BindFunction(module, "GdipCreateBitmapFromScan0", api.CreateBitmapFromScan0) &&
         BindFunction(module, "GdipDisposeImage", api.DisposeImage) &&
         BindFunction(module, "GdipGetImageWidth", api.GetImageWidth) &&
         BindFunction(module, "GdipGetImageHeight", api.GetImageHeight) &&
         BindFunction(module, "GdipBitmapLockBits", api.BitmapLockBits) &&
         BindFunction(module, "GdipBitmapUnlockBits", api.BitmapUnlockBits) &&
         BindFunction(module, "GdipBitmapSetResolution", api.BitmapSetResolution) &&
         BindFunction(module, "GdipGetImageGraphicsContext", api.GetImageGraphicsContext) &&
         BindFunction(module, "GdipDeleteGraphics", api.DeleteGraphics) &&
         BindFunction(module, "GdipSetInterpolationMode", api.SetInterpolationMode) &&
         BindFunction(module, "GdipDrawImageRectI", api.DrawImageRectI) &&
         BindFunction(module, "GdipGetImageEncodersSize", api.GetImageEncodersSize) &&
         BindFunction(module, "GdipGetImageEncoders", api.GetImageEncoders) &&
         BindFunction(module, "GdipSaveImageToStream", api.SaveImageToStream);
}

const Api* Start() {
  HMODULE module = LoadSystemLibrary("gdiplus.dll");
  if (!module) return nullptr;
  static Api api;
  StartupFunction startup = nullptr;
  if (!BindAll(module, api) || !BindFunction(module, "GdiplusStartup", startup)) return nullptr;
  ULONG_PTR token = 0;
  StartupInput input;
  // The null output argument is allowed only while SuppressBackgroundThread is FALSE.
  if (startup(&token, &input, nullptr) != kOk) return nullptr;
  return &api;  // the module stays loaded for as long as the process
}

}  // namespace

const Api* Load() {
  // Threads that arrive during the first call wait for it to finish. A failure is kept as well:
  // later calls return null without another try.
  static std::once_flag once;
  static const Api* api = nullptr;
  std::call_once(once, [] { api = Start(); });
  return api;
}

}  // namespace gdiplus

namespace {

// The streams GDI+ reads pictures from and writes them to come from ole32,
// loaded with the first picture.
struct StreamApi {
  // decltype takes the signature from the system header without linking to the function.
  decltype(&::CreateStreamOnHGlobal) CreateOnHGlobal = nullptr;
  decltype(&::GetHGlobalFromStream) GetHGlobal = nullptr;
};

const StreamApi* Streams() {
  static const StreamApi* const api = []() -> const StreamApi* {
    static StreamApi bound;
    HMODULE module = LoadSystemLibrary("ole32.dll");
    if (!module || !BindFunction(module, "CreateStreamOnHGlobal", bound.CreateOnHGlobal) ||
        !BindFunction(module, "GetHGlobalFromStream", bound.GetHGlobal))
      return nullptr;
    return &bound;
  }();
  return api;
}

}  // namespace

GdiPlusImage::~GdiPlusImage() { Release(); }

// The source keeps its api_, which does no harm: with image_ null, its Release does not use it.
GdiPlusImage::GdiPlusImage(GdiPlusImage&& other) noexcept
    : api_(other.api_),
      image_(std::exchange(other.image_, nullptr)),
      stream_(std::exchange(other.stream_, nullptr)) {}

GdiPlusImage& GdiPlusImage::operator=(GdiPlusImage&& other) noexcept {
  if (this != &other) {
    // Its own image and stream go first, or the pointers to them would be overwritten and lost.
    Release();
    api_ = other.api_;
    image_ = std::exchange(other.image_, nullptr);
    stream_ = std::exchange(other.stream_, nullptr);
  }
  return *this;
}

void GdiPlusImage::Release() {
  // The image goes before its stream, because GDI+ may read from the stream for as long as the
  // image lives. Nulling both lets a second call do nothing.
  if (image_) api_->DisposeImage(image_);
  if (stream_) stream_->Release();
  image_ = nullptr;
  stream_ = nullptr;
}

MemoryStream::MemoryStream(std::span<const uint8_t> bytes) {
  const StreamApi* streams = Streams();
  if (!streams) return;
  // At least one byte, because a movable block of size 0 is created discarded and cannot be
  // locked.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
  if (!memory) return;
  if (void* data = GlobalLock(memory)) {
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(memory);
  }
  // The stream frees the memory when it is released.
  if (streams->CreateOnHGlobal(memory, TRUE, &stream_) != S_OK) {
    stream_ = nullptr;
    // Without a stream nobody else owns the memory, so it is freed here.
    GlobalFree(memory);
    return;
  }
  ULARGE_INTEGER size;
  // The block can be larger than asked for, and a new stream takes its size from the block.
  // Setting the size cuts it back to the bytes given, which is 0 for the one-byte block of an
  // empty input.
  size.QuadPart = bytes.size();
  stream_->SetSize(size);
}

MemoryStream::~MemoryStream() {
  if (stream_) stream_->Release();
}

// The caller takes over the reference, and the destructor then finds nothing to release.
IStream* MemoryStream::release() { return std::exchange(stream_, nullptr); }

bool MemoryStream::ReadAll(std::vector<uint8_t>& out) const {
  if (!stream_) return false;
  HGLOBAL memory = nullptr;
  // Streams() needs no check, since stream_ could only be made with it bound. The memory still
  // belongs to the stream and must not be freed here.
  if (Streams()->GetHGlobal(stream_, &memory) != S_OK) return false;
  STATSTG stat{};
  if (stream_->Stat(&stat, STATFLAG_NONAME) != S_OK) return false;
  // The size comes from the stream, as the memory block may be larger than what was written.
  const SIZE_T size = static_cast<SIZE_T>(stat.cbSize.QuadPart);
  const void* data = GlobalLock(memory);
  // An empty stream may have nothing to lock: null with size 0 goes on and gives an empty vector.
  if (!data && size > 0) return false;
  out.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  GlobalUnlock(memory);
  return true;
}

}  // namespace kolvex
