#include "platform/DeviceIO.h"

#include <windows.h>

namespace kolvex {

int32_t WriteToDevice(const char* name, const void* data, int32_t count) {
  HANDLE device = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device == INVALID_HANDLE_VALUE) return -1;
  // Older systems want a buffer and a written-count pointer even for no bytes.
  static const char kNothing = 0;
  DWORD written = 0;
  WriteFile(device, data ? data : &kNothing, static_cast<DWORD>(count), &written, nullptr);
  return CloseHandle(device) ? 1 : 0;
}

}  // namespace kolvex
