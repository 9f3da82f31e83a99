#include "GtkContext.h"

#include <gtk/gtk.h>

#include <condition_variable>
#include <mutex>

#include "MainContextHandOver.h"

namespace kolvex::gtk {
namespace {

std::mutex& StartLock() {
  static std::mutex lock;
  return lock;
}

struct InvokedWork {
  const std::function<void()>* work;
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
};

gboolean RunInvoked(gpointer data) {
  auto* invoked = static_cast<InvokedWork*>(data);
  TakeOver(invoked);
  try {
    (*invoked->work)();
  } catch (...) {
  }
  std::lock_guard<std::mutex> lock(invoked->mutex);
  invoked->done = true;
  invoked->ended.notify_all();
  return G_SOURCE_REMOVE;
}

}  // namespace

bool StartGtk() {
  std::lock_guard<std::mutex> lock(StartLock());
  if (gdk_display_get_default()) return true;
  // gtk_init would set the process's locale from the environment: the
  // host's number formatting is not ours to change.
  gtk_disable_setlocale();
  // After a failure GTK tries the display again on the next call.
  return gtk_init_check(nullptr, nullptr);
}

void OnGtkThread(const std::function<void()>& work) {
  if (g_main_context_acquire(nullptr)) {
    try {
      work();
    } catch (...) {
    }
    g_main_context_release(nullptr);
    return;
  }
  InvokedWork invoked{&work, {}, {}, false};
  HandOver(&invoked);
  g_main_context_invoke(nullptr, RunInvoked, &invoked);
  std::unique_lock<std::mutex> lock(invoked.mutex);
  invoked.ended.wait(lock, [&] { return invoked.done; });
}

void DispatchPending() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace kolvex::gtk
