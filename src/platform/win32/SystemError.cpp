#include "platform/win32/SystemError.h"

#include "platform/win32/LibraryText.h"

namespace kolvex {

std::string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message = (length > 0 && buffer) ? std::wstring(buffer, length) : std::wstring();
  if (buffer) LocalFree(buffer);
  // The system ends its texts with a line break.
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on the one-line form.
  std::string text = message.empty() ? std::string() : LibraryFromWide(message);
  if (!text.empty()) text += ' ';
  text += '(';
  text += std::to_string(code);
  text += ')';
  return text;
}

}  // namespace kolvex
