#include "platform/ScratchFile.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "engine/KolvexError.h"
#include "platform/win32/LibraryText.h"
#include "platform/win32/SystemError.h"

namespace kolvex {
namespace {

// Never the C runtime's tmpfile(), which makes its files in the root of the
// current drive, where a user may not write.
class WindowsScratchFile final : public ScratchFile {
 public:
  WindowsScratchFile(HANDLE file, std::string folder) : file_(file), folder_(std::move(folder)) {}
  ~WindowsScratchFile() override { CloseHandle(file_); }
  WindowsScratchFile(const WindowsScratchFile&) = delete;
  WindowsScratchFile& operator=(const WindowsScratchFile&) = delete;

  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
    const uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
      OVERLAPPED at = At(offset);
      DWORD written = 0;
      if (!WriteFile(file_, data, chunk, &written, &at) || written == 0) {
        const DWORD error = GetLastError();
        Fail("escribir", error == ERROR_SUCCESS ? ERROR_DISK_FULL : error);
      }
      data += written;
      left -= written;
      offset += written;
    }
  }

  void ReadAt(uint64_t offset, std::span<uint8_t> bytes) override {
    uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
      OVERLAPPED at = At(offset);
      DWORD got = 0;
      if (!ReadFile(file_, data, chunk, &got, &at) || got == 0) {
        const DWORD error = GetLastError();
        Fail("leer", error == ERROR_SUCCESS ? ERROR_HANDLE_EOF : error);
      }
      data += got;
      left -= got;
      offset += got;
    }
  }

 private:
  static OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
  }

  [[noreturn]] void Fail(const char* what, DWORD error) const {
    throw KolvexError(std::string("ERROR: No se puede ") + what +
                      " el archivo temporal de las paginas en " + folder_ + " (" +
                      SystemErrorText(error) + ")");
  }

  HANDLE file_;
  std::string folder_;
};

}  // namespace

std::unique_ptr<ScratchFile> OpenScratchFile() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  const std::string shown = length > 0 && length <= MAX_PATH ? LibraryFromWide(folder) : "%TEMP%";
  auto fail = [&shown](DWORD error) -> std::unique_ptr<ScratchFile> {
    throw KolvexError("ERROR: No se puede crear el archivo temporal de las paginas en " + shown +
                      " (" + SystemErrorText(error) + ")");
  };
  if (length == 0 || length > MAX_PATH) return fail(GetLastError());
  // A unique name made (and the file created) by the system, then opened
  // again so that closing it deletes it; nobody else may open it meanwhile.
  wchar_t name[MAX_PATH + 1] = {};
  if (GetTempFileNameW(folder, L"kvx", 0, name) == 0) return fail(GetLastError());
  const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    DeleteFileW(name);
    return fail(error);
  }
  return std::make_unique<WindowsScratchFile>(file, shown);
}

}  // namespace kolvex
