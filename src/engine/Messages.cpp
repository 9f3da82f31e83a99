/*
 * Delivers messages to the route the host set, else to a message box, else to standard error.
 * Texts starting with "ERROR:" are also remembered as the last error. One mutex guards both route
 * and last error.
 */
#include "engine/Messages.h"

#include <atomic>
#include <mutex>

#include "engine/KolvexError.h"
#include "engine/SystemServices.h"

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
// Every export clears the last error: without one set that costs no lock.
std::atomic<bool> g_hasLast{false};

}  // namespace

void ShowMessage(const std::string& text) {
  if (text.rfind("ERROR:", 0) == 0) SetLastError(text);
  // Copied under the lock but called after its release: the mutex is not recursive, so a route
  // that calls back into these functions would otherwise deadlock.
  std::function<void(const char*)> route;
  {
    std::lock_guard<std::mutex> lock(Lock());
    route = Route();
  }
  if (route) {
    route(text.c_str());
    return;
  }
  if (SystemShowMessageBox(text)) return;
  SystemWriteStandardError("kolvex: " + text + "\n");
}

// Call it only inside a catch handler: the bare throw ends the program when no exception is being
// handled.
void ShowCurrentError() noexcept {
  try {
    try {
      throw;
    } catch (const KolvexError& e) {
      // Shown without an added prefix, so it becomes the last error only if its own text starts
      // with "ERROR:".
      ShowMessage(e.what());
    } catch (const std::bad_alloc&) {
      ShowMessage("ERROR: Memoria insuficiente");
    } catch (const std::exception& e) {
      ShowMessage(std::string("ERROR: ") + e.what());
    } catch (...) {
      ShowMessage("ERROR: Error interno");
    }
  } catch (...) {
    // Showing failed as well; there is nothing left to tell the user with.
  }
}

void SetMessageRoute(std::function<void(const char*)> route) {
  std::lock_guard<std::mutex> lock(Lock());
  Route() = std::move(route);
}

void SetLastError(const std::string& text) {
  std::lock_guard<std::mutex> lock(Lock());
  Last() = text;
  g_hasLast.store(!text.empty());
}

void ClearLastError() {
  if (!g_hasLast.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(Lock());
  Last().clear();
  g_hasLast.store(false);
}

std::string GetLastError() {
  std::lock_guard<std::mutex> lock(Lock());
  return Last();
}

}  // namespace kolvex
