#include "lib/ExclusiveCall.h"

#include <cstdio>
#include <mutex>
#include <thread>

namespace kolvex {
namespace {

struct Running {
  std::mutex mutex;
  const char* name = nullptr;  // null: no call is running
  std::thread::id thread;
};

Running& Current() {
  static Running running;
  return running;
}

// A fixed buffer: refusing allocates nothing and cannot fail.
thread_local char t_refusal[192];

}  // namespace

ExclusiveCall::ExclusiveCall(const char* name) noexcept {
  Running& running = Current();
  std::lock_guard<std::mutex> lock(running.mutex);
  if (!running.name) {
    running.name = name;
    running.thread = std::this_thread::get_id();
    t_refusal[0] = '\0';
    return;
  }
  refused_ = true;
  if (running.thread == std::this_thread::get_id())
    std::snprintf(t_refusal, sizeof t_refusal,
                  "ERROR: %s rechazada: se llamo desde el manejador de mensajes durante %s", name,
                  running.name);
  else
    std::snprintf(t_refusal, sizeof t_refusal,
                  "ERROR: %s rechazada: la biblioteca esta ocupada con %s en otro hilo", name,
                  running.name);
}

ExclusiveCall::~ExclusiveCall() {
  if (refused_) return;
  Running& running = Current();
  std::lock_guard<std::mutex> lock(running.mutex);
  running.name = nullptr;
  // What the handler was refused was said to the handler; after the call the
  // host sees the call's own outcome.
  t_refusal[0] = '\0';
}

const char* RefusedCallError() noexcept { return t_refusal; }

}  // namespace kolvex
