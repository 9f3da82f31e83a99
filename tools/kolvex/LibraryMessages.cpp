#include "LibraryMessages.h"

#include <cstdio>
#include <vector>

#include "CodePage1252.h"
#include "kolvex.h"

namespace kolvex::tool {
namespace {

bool g_utf8 = false;

void KOLVEX_API PrintMessage(const char* text) {
  if (!text) return;
  Say(g_utf8 ? std::string(text) : Cp1252ToUtf8(text));
}

void KOLVEX_API Quiet(const char*) {}

}  // namespace

void RouteLibraryMessages(bool utf8) {
  g_utf8 = utf8;
  SetMessageHandler(PrintMessage);
}

void MuteLibraryMessages() { SetMessageHandler(Quiet); }

void UnmuteLibraryMessages() { SetMessageHandler(PrintMessage); }

std::string LibraryError() {
  const int32_t length = LastError(nullptr, 0);
  if (length <= 0) return {};
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  LastError(text.data(), static_cast<int32_t>(text.size()));
  return g_utf8 ? std::string(text.data()) : Cp1252ToUtf8(text.data());
}

void Say(const std::string& text) {
  std::fprintf(stderr, "kolvex: %s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace kolvex::tool
