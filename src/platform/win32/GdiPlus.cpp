#include "platform/win32/GdiPlus.h"

#include <cstring>
#include <mutex>
#include <utility>

namespace kolvex {
namespace gdiplus {
namespace {

struct StartupInput {
  UINT32 GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
using StartupFunction = GpStatus(WINAPI*)(ULONG_PTR*, const StartupInput*, void*);

template <class Function>
bool Bind(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  return function != nullptr;
}

bool BindAll(HMODULE module, Api& api) {
  return Bind(module, "GdipCreateBitmapFromStream", api.CreateBitmapFromStream) &&
         Bind(module, "GdipCreateBitmapFromScan0", api.CreateBitmapFromScan0) &&
         Bind(module, "GdipDisposeImage", api.DisposeImage) &&
         Bind(module, "GdipGetImageWidth", api.GetImageWidth) &&
         Bind(module, "GdipGetImageHeight", api.GetImageHeight) &&
         Bind(module, "GdipBitmapLockBits", api.BitmapLockBits) &&
         Bind(module, "GdipBitmapUnlockBits", api.BitmapUnlockBits) &&
         Bind(module, "GdipBitmapSetResolution", api.BitmapSetResolution) &&
         Bind(module, "GdipGetImageGraphicsContext", api.GetImageGraphicsContext) &&
         Bind(module, "GdipDeleteGraphics", api.DeleteGraphics) &&
         Bind(module, "GdipSetInterpolationMode", api.SetInterpolationMode) &&
         Bind(module, "GdipDrawImageRectI", api.DrawImageRectI) &&
         Bind(module, "GdipGetImageEncodersSize", api.GetImageEncodersSize) &&
         Bind(module, "GdipGetImageEncoders", api.GetImageEncoders) &&
         Bind(module, "GdipSaveImageToStream", api.SaveImageToStream);
}

const Api* Start() {
  // From the system directory only: a gdiplus.dll beside the host is not taken.
  HMODULE module =
      LoadLibraryExA("gdiplus.dll", nullptr, 0x00000800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */);
  if (!module) module = LoadLibraryA("gdiplus.dll");  // systems before the search flags
  if (!module) return nullptr;
  static Api api;
  StartupFunction startup = nullptr;
  if (!BindAll(module, api) || !Bind(module, "GdiplusStartup", startup)) return nullptr;
  ULONG_PTR token = 0;
  StartupInput input;
  if (startup(&token, &input, nullptr) != kOk) return nullptr;
  return &api;  // the module stays loaded for as long as the process
}

}  // namespace

const Api* Load() {
  static std::once_flag once;
  static const Api* api = nullptr;
  std::call_once(once, [] { api = Start(); });
  return api;
}

}  // namespace gdiplus

GdiPlusImage::~GdiPlusImage() { Release(); }

GdiPlusImage::GdiPlusImage(GdiPlusImage&& other) noexcept
    : api_(other.api_),
      image_(std::exchange(other.image_, nullptr)),
      stream_(std::exchange(other.stream_, nullptr)) {}

GdiPlusImage& GdiPlusImage::operator=(GdiPlusImage&& other) noexcept {
  if (this != &other) {
    Release();
    api_ = other.api_;
    image_ = std::exchange(other.image_, nullptr);
    stream_ = std::exchange(other.stream_, nullptr);
  }
  return *this;
}

void GdiPlusImage::Release() {
  if (image_) api_->DisposeImage(image_);
  if (stream_) stream_->Release();
  image_ = nullptr;
  stream_ = nullptr;
}

MemoryStream::MemoryStream(std::span<const uint8_t> bytes) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
  if (!memory) return;
  if (void* data = GlobalLock(memory)) {
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(memory);
  }
  // The stream frees the memory when it is released.
  if (CreateStreamOnHGlobal(memory, TRUE, &stream_) != S_OK) {
    stream_ = nullptr;
    GlobalFree(memory);
    return;
  }
  ULARGE_INTEGER size;
  size.QuadPart = bytes.size();
  stream_->SetSize(size);
}

MemoryStream::~MemoryStream() {
  if (stream_) stream_->Release();
}

IStream* MemoryStream::release() { return std::exchange(stream_, nullptr); }

bool MemoryStream::ReadAll(std::vector<uint8_t>& out) const {
  if (!stream_) return false;
  HGLOBAL memory = nullptr;
  if (GetHGlobalFromStream(stream_, &memory) != S_OK) return false;
  STATSTG stat{};
  if (stream_->Stat(&stat, STATFLAG_NONAME) != S_OK) return false;
  const SIZE_T size = static_cast<SIZE_T>(stat.cbSize.QuadPart);
  const void* data = GlobalLock(memory);
  if (!data && size > 0) return false;
  out.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  GlobalUnlock(memory);
  return true;
}

}  // namespace kolvex
