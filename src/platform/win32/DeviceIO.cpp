#include "platform/DeviceIO.h"

#include <windows.h>

#include <cctype>
#include <cstring>

#include "platform/win32/SystemError.h"

namespace kolvex {

ExclusiveDevice::ExclusiveDevice(const char* name) {
  // The ANSI call takes no longer name; one more would be cut or refused
  // with a reason that names something else.
  if (std::strlen(name) >= MAX_PATH) {
    state_ = State::NameTooLong;
    return;
  }
  // Overlapped, so that a write can be given up: a port that takes nothing
  // would hold a plain WriteFile for as long as the port's time-outs say,
  // which is for ever unless someone set them.
  HANDLE device = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (device == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A folder is refused as access denied, which would read as busy.
    const DWORD attributes = GetFileAttributesA(name);
    state_ =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
            ? State::Directory
        : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? State::Missing
        : error == ERROR_FILENAME_EXCED_RANGE                            ? State::NameTooLong
        : error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_BUSY
            ? State::Busy
            : State::Refused;
    reason_ = SystemErrorText(error);
    return;
  }
  handle_ = reinterpret_cast<intptr_t>(device);
  COMMTIMEOUTS timeouts{};
  terminal_ = GetCommTimeouts(device, &timeouts) != 0;  // a serial port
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

bool ExclusiveDevice::Write(const void* data, std::size_t count, int stallMilliseconds) {
  if (handle_ == -1) return false;
  HANDLE device = reinterpret_cast<HANDLE>(handle_);
  stallMilliseconds_ = stallMilliseconds;
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!done) {
    reason_ = SystemErrorText(::GetLastError());
    return false;
  }
  // Older systems want a buffer even for no bytes.
  static const char kNothing = 0;
  const char* bytes = data ? static_cast<const char*>(data) : &kNothing;
  // Small pieces, each of which must go within the bound: a slow serial
  // line (9600 baud) sends one in about two seconds.
  constexpr std::size_t kPiece = 2048;
  bool ok = true;
  do {
    const DWORD piece = static_cast<DWORD>(count > kPiece ? kPiece : count);
    OVERLAPPED pending{};
    pending.hEvent = done;
    pending.Offset = static_cast<DWORD>(taken_);  // a file has no position of its own here
    ResetEvent(done);
    DWORD written = 0;
    if (!WriteFile(device, bytes, piece, nullptr, &pending) &&
        ::GetLastError() != ERROR_IO_PENDING) {
      reason_ = SystemErrorText(::GetLastError());
      ok = false;
      break;
    }
    if (WaitForSingleObject(done, static_cast<DWORD>(stallMilliseconds)) != WAIT_OBJECT_0) {
      CancelIo(device);
      GetOverlappedResult(device, &pending, &written, TRUE);  // the cancel has landed
      taken_ += written;
      if (written < piece) {
        stalled_ = true;
        ok = false;
        break;
      }
    } else if (!GetOverlappedResult(device, &pending, &written, FALSE)) {
      reason_ = SystemErrorText(::GetLastError());
      ok = false;
      break;
    } else {
      taken_ += written;
    }
    if (written == 0 && piece > 0) {
      ok = false;
      break;
    }
    bytes += written;
    count -= written;
  } while (count > 0);
  CloseHandle(done);
  return ok;
}

bool ExclusiveDevice::Close() {
  if (handle_ == -1) return false;
  HANDLE device = reinterpret_cast<HANDLE>(handle_);
  handle_ = -1;
  // What a stalled port still holds is dropped, so that closing it does not
  // wait for it either.
  if (stalled_ && terminal_) PurgeComm(device, PURGE_TXABORT | PURGE_TXCLEAR);
  terminal_ = false;
  return CloseHandle(device) != 0;
}

bool IsDeviceName(const std::string& name) {
  if (name.rfind("\\\\.\\", 0) == 0) return true;
  std::string upper;
  for (char c : name)
    upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  // A trailing colon is optional: "lpt1:" is compared as "LPT1".
  if (upper.size() > 1 && upper.back() == ':') upper.pop_back();
  if (upper == "PRN" || upper == "AUX") return true;
  for (const char* port : {"COM", "LPT"}) {
    // The port needs a number: "COM10" passes, while "COM" alone and "COMA" do not.
    if (upper.rfind(port, 0) != 0 || upper.size() == 3) continue;
    bool digits = true;
    for (std::size_t i = 3; i < upper.size(); ++i)
      digits = digits && std::isdigit(static_cast<unsigned char>(upper[i]));
    if (digits) return true;
  }
  return false;
}

}  // namespace kolvex
