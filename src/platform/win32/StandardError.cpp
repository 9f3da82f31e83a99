#include "platform/StandardError.h"

#include <windows.h>

namespace kolvex {
namespace {

// Taken when the library is loaded, with what it was then. Windows raises no
// signal for a pipe without a reader: WriteFile fails and the bytes are lost.
const HANDLE g_hostStandardError = GetStdHandle(STD_ERROR_HANDLE);
const DWORD g_hostStandardErrorType =
    g_hostStandardError && g_hostStandardError != INVALID_HANDLE_VALUE
        ? GetFileType(g_hostStandardError)
        : FILE_TYPE_UNKNOWN;

}  // namespace

void WriteHostStandardError(const std::string& bytes) {
  // A host that set another handle, or closed its own, gets nothing; a handle
  // value reused for another kind of object is told by its type.
  const HANDLE now = GetStdHandle(STD_ERROR_HANDLE);
  if (!now || now == INVALID_HANDLE_VALUE || now != g_hostStandardError) return;
  if (g_hostStandardErrorType == FILE_TYPE_UNKNOWN || GetFileType(now) != g_hostStandardErrorType)
    return;
  DWORD written = 0;
  WriteFile(now, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace kolvex
