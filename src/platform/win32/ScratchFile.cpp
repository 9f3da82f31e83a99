#include "platform/ScratchFile.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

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
    Repeat("escribir", ERROR_DISK_FULL, bytes.size(), offset,
           [&](std::size_t done, DWORD chunk, OVERLAPPED& at, DWORD& moved) {
             return WriteFile(file_, bytes.data() + done, chunk, &moved, &at);
           });
  }

  void ReadAt(uint64_t offset, std::span<uint8_t> bytes) override {
    Repeat("leer", ERROR_HANDLE_EOF, bytes.size(), offset,
           [&](std::size_t done, DWORD chunk, OVERLAPPED& at, DWORD& moved) {
             return ReadFile(file_, bytes.data() + done, chunk, &moved, &at);
           });
  }

 private:
  // Transfers at the offset until every byte has gone; none at all is the
  // error given.
  template <class Transfer>
  void Repeat(const char* what, DWORD none, std::size_t count, uint64_t offset,
              Transfer transfer) const {
    std::size_t done = 0;
    while (done < count) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset + done);
      at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
      DWORD moved = 0;
      if (!transfer(done, chunk, at, moved) || moved == 0) {
        const DWORD error = GetLastError();
        Fail(what, error == ERROR_SUCCESS ? none : error);
      }
      done += moved;
    }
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
