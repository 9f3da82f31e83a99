#pragma once
// GLib passes what one thread queues on a main context to the thread that
// runs it under locks of its own, futexes that the thread sanitizer cannot
// see. Where Kolvex hands data over that way the order is told to it here;
// in any other build these are nothing.
#if defined(__SANITIZE_THREAD__)
#define KOLVEX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KOLVEX_THREAD_SANITIZER 1
#endif
#endif

#ifdef KOLVEX_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace kolvex::gtk {

// Before queueing `data` for the main context's thread.
inline void HandOver([[maybe_unused]] void* data) {
#ifdef KOLVEX_THREAD_SANITIZER
  __tsan_release(data);
#endif
}

// On the main context's thread, before the queued `data` is used.
inline void TakeOver([[maybe_unused]] void* data) {
#ifdef KOLVEX_THREAD_SANITIZER
  __tsan_acquire(data);
#endif
}

}  // namespace kolvex::gtk
