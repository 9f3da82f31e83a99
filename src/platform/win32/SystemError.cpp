#include "platform/win32/SystemError.h"

#include "platform/win32/LibraryText.h"

namespace kolvex {

std::string SystemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = (length > 0 && text) ? std::wstring(text, length) : std::wstring();
  if (text) LocalFree(text);
  // The system ends its texts with a line break.
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  const std::string number = "(" + std::to_string(code) + ")";
  return message.empty() ? number : LibraryFromWide(message) + " " + number;
}

}  // namespace kolvex
