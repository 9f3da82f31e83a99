#include "platform/win32/LibraryText.h"

#include <windows.h>

#include "engine/TextEncoding.h"
#include "platform/win32/WideText.h"

namespace kolvex {

// A code page that this system does not have: its own ANSI page is the best guess.
std::wstring WideFromLibrary(std::string_view text) {
  std::wstring wide = WideFromCodePage(static_cast<unsigned>(CurrentCodePage()), text);
  return wide.empty() ? WideFromCodePage(CP_ACP, text) : wide;
}

std::string LibraryFromWide(std::wstring_view text) {
  std::string narrow = CodePageFromWide(static_cast<unsigned>(CurrentCodePage()), text);
  return narrow.empty() ? CodePageFromWide(CP_ACP, text) : narrow;
}

}  // namespace kolvex
