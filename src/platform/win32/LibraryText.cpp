#include "platform/win32/LibraryText.h"

#include <windows.h>

#include <climits>

#include "engine/TextEncoding.h"

namespace kolvex {
namespace {

int Clamp(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

std::wstring WideFromLibrary(std::string_view text) {
  if (text.empty()) return {};
  const int n = Clamp(text.size());
  UINT codePage = static_cast<UINT>(CurrentCodePage());
  int length = MultiByteToWideChar(codePage, 0, text.data(), n, nullptr, 0);
  if (length <= 0) {
    // A code page that this system does not have: its own ANSI page is the best guess.
    codePage = CP_ACP;
    length = MultiByteToWideChar(codePage, 0, text.data(), n, nullptr, 0);
    if (length <= 0) return {};
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), n, wide.data(), length);
  return wide;
}

std::string LibraryFromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = Clamp(text.size());
  UINT codePage = static_cast<UINT>(CurrentCodePage());
  int length = WideCharToMultiByte(codePage, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
  if (length <= 0) {
    codePage = CP_ACP;
    length = WideCharToMultiByte(codePage, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
  }
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), n, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace kolvex
