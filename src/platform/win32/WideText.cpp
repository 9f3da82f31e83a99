#include "platform/win32/WideText.h"

#include <windows.h>

#include <climits>

namespace kolvex {
namespace {

int Clamp(std::size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

std::wstring WideFromCodePage(unsigned codePage, std::string_view text) {
  if (text.empty()) return {};
  const int n = Clamp(text.size());
  const int length = MultiByteToWideChar(codePage, 0, text.data(), n, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), n, wide.data(), length);
  return wide;
}

namespace {

std::string Narrowed(unsigned codePage, DWORD flags, std::wstring_view text) {
  if (text.empty()) return {};
  const int n = Clamp(text.size());
  const int length =
      WideCharToMultiByte(codePage, flags, text.data(), n, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), n, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

}  // namespace

std::string CodePageFromWide(unsigned codePage, std::wstring_view text) {
  return Narrowed(codePage, 0, text);
}

std::wstring WideFromUtf8(std::string_view utf8) { return WideFromCodePage(CP_UTF8, utf8); }
std::string Utf8FromWide(std::wstring_view wide) { return CodePageFromWide(CP_UTF8, wide); }
// No best fit: it would turn a fullwidth solidus into a real one and the
// file would land in another folder. A character the code page lacks
// becomes '?', which no file name may hold, so the write fails instead.
std::string AnsiFromWide(std::wstring_view wide) {
  return Narrowed(CP_ACP, WC_NO_BEST_FIT_CHARS, wide);
}

}  // namespace kolvex
