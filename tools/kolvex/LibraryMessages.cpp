/*
 * Brings the library's messages, errors and warnings, and the command's own lines, to standard
 * error through Say. RouteLibraryMessages belongs before the rest, since it sets the encoding flag
 * that every later conversion reads; unmuting restores the handler but leaves the flag alone.
 */
#include "LibraryMessages.h"

#include <cstdio>
#include <vector>

#include "CodePage1252.h"
#include "kolvex.h"

namespace kolvex::tool {
namespace {

bool g_utf8 = false;
std::size_t g_warnings = 0;

std::string g_lastMessage;

void KOLVEX_API PrintMessage(const char* text) {
  if (!text) return;
  g_lastMessage = g_utf8 ? std::string(text) : Cp1252ToUtf8(text);
  Say(g_lastMessage);
}

// Leaves g_lastMessage as it was, so an error raised while muted can still be said afterwards.
void KOLVEX_API Quiet(const char*) {}

}  // namespace

void RouteLibraryMessages(bool utf8) {
  g_utf8 = utf8;
  SetMessageHandler(PrintMessage);
}

void MuteLibraryMessages() { SetMessageHandler(Quiet); }

void UnmuteLibraryMessages() { SetMessageHandler(PrintMessage); }

std::string LibraryError() {
  // The first call, without a buffer, only asks for the length; the buffer then gets one byte more
  // for the terminator.
  const int32_t length = LastError(nullptr, 0);
  if (length <= 0) return {};
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  LastError(text.data(), static_cast<int32_t>(text.size()));
  return g_utf8 ? std::string(text.data()) : Cp1252ToUtf8(text.data());
}

void SayLibraryErrorUnlessSaid() {
  const std::string error = LibraryError();
  if (!error.empty() && error != g_lastMessage) Say(error);
}

void SayLibraryWarnings() {
  const int32_t length = LastWarnings(nullptr, 0);
  if (length <= 0) return;
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  LastWarnings(text.data(), static_cast<int32_t>(text.size()));
  const std::string all = g_utf8 ? std::string(text.data()) : Cp1252ToUtf8(text.data());
  // Each non-empty line counts as one warning: "a\n\nb" says and counts two.
  for (std::size_t begin = 0; begin < all.size();) {
    std::size_t end = all.find('\n', begin);
    if (end == std::string::npos) end = all.size();
    if (end > begin) {
      Say(all.substr(begin, end - begin));
      ++g_warnings;
    }
    begin = end + 1;
  }
}

void SayWarning(const std::string& text) {
  Say("AVISO: " + text);
  ++g_warnings;
}

std::size_t WarningsSaid() { return g_warnings; }

void Say(const std::string& text) {
  std::fprintf(stderr, "kolvex: %s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace kolvex::tool
