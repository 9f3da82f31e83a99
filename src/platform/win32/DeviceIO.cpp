#include "platform/DeviceIO.h"

#include <windows.h>

#include <cctype>

#include "platform/win32/SystemError.h"

namespace kolvex {

ExclusiveDevice::ExclusiveDevice(const char* name) {
  HANDLE device = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    state_ =
        error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? State::Missing
        : error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_BUSY
            ? State::Busy
            : State::Refused;
    reason_ = SystemErrorText(error);
    return;
  }
  handle_ = reinterpret_cast<intptr_t>(device);
  state_ = State::Open;
}

ExclusiveDevice::~ExclusiveDevice() {
  if (handle_ != -1) Close();
}

// Nothing to turn off: WriteFile hands a port's driver the bytes as they
// are, and a serial port is always in binary mode (the DCB's fBinary must be
// TRUE; its flow control and error characters act on what is received).
// The port's speed and framing stay as the system has them.
void ExclusiveDevice::PassBytesUntouched() {}

bool ExclusiveDevice::Write(const void* data, std::size_t count) {
  if (handle_ == -1) return false;
  HANDLE device = reinterpret_cast<HANDLE>(handle_);
  // Older systems want a buffer and a written-count pointer even for no bytes.
  static const char kNothing = 0;
  const char* bytes = data ? static_cast<const char*>(data) : &kNothing;
  do {
    const DWORD chunk = static_cast<DWORD>(count > (1u << 20) ? (1u << 20) : count);
    DWORD written = 0;
    if (!WriteFile(device, bytes, chunk, &written, nullptr)) return false;
    if (written == 0 && chunk > 0) return false;
    bytes += written;
    count -= written;
  } while (count > 0);
  return true;
}

bool ExclusiveDevice::Close() {
  if (handle_ == -1) return false;
  HANDLE device = reinterpret_cast<HANDLE>(handle_);
  handle_ = -1;
  return CloseHandle(device) != 0;
}

bool IsDeviceName(const std::string& name) {
  if (name.rfind("\\\\.\\", 0) == 0) return true;
  std::string upper;
  for (char c : name)
    upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (upper.size() > 1 && upper.back() == ':') upper.pop_back();
  if (upper == "PRN" || upper == "AUX") return true;
  for (const char* port : {"COM", "LPT"}) {
    if (upper.rfind(port, 0) != 0 || upper.size() == 3) continue;
    bool digits = true;
    for (std::size_t i = 3; i < upper.size(); ++i)
      digits = digits && std::isdigit(static_cast<unsigned char>(upper[i]));
    if (digits) return true;
  }
  return false;
}

}  // namespace kolvex
