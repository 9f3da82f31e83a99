#include "engine/Messages.h"

#include <cstdio>
#include <mutex>

#include "platform/MessageBox.h"

namespace kolvex {
namespace {

std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::function<void(const char*)>& Route() {
  static std::function<void(const char*)> route;
  return route;
}
std::string& Last() {
  static std::string last;
  return last;
}

}  // namespace

void ShowMessage(const std::string& text) {
  if (text.rfind("ERROR:", 0) == 0) SetLastError(text);
  std::function<void(const char*)> route;
  {
    std::lock_guard<std::mutex> lock(Lock());
    route = Route();
  }
  if (route) {
    route(text.c_str());
    return;
  }
  if (ShowMessageBox(text)) return;
  std::fprintf(stderr, "kolvex: %s\n", text.c_str());
  std::fflush(stderr);
}

void SetMessageRoute(std::function<void(const char*)> route) {
  std::lock_guard<std::mutex> lock(Lock());
  Route() = std::move(route);
}

void SetLastError(const std::string& text) {
  std::lock_guard<std::mutex> lock(Lock());
  Last() = text;
}

void ClearLastError() {
  std::lock_guard<std::mutex> lock(Lock());
  Last().clear();
}

std::string GetLastError() {
  std::lock_guard<std::mutex> lock(Lock());
  return Last();
}

}  // namespace kolvex
