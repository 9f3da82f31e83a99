#include "platform/posix/ThreadRoom.h"

#include <pthread.h>
#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace kolvex {
namespace {

// What pango may map between our question and its thread, kept free while a
// thread is started: the malloc arena of a thread it started before (64 MB
// reserved on 64 bits), the font files FreeType opens, fontconfig's caches.
// 32 MB was not enough under a lowered RLIMIT_AS; 96 MB was, in every run.
constexpr std::size_t kRoomBesideTheThread = (sizeof(void*) == 8 ? 96u : 32u) << 20;

void* Nothing(void*) { return nullptr; }

}  // namespace

void RequireRoomForAThread() {
  void* room = mmap(nullptr, kRoomBesideTheThread, PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) throw std::bad_alloc();
  // Started with the default attributes, as GLib starts pango's: the same
  // stack size, taken from the same address space.
  pthread_t thread;
  const int started = pthread_create(&thread, nullptr, Nothing, nullptr);
  if (started == 0) pthread_join(thread, nullptr);
  munmap(room, kRoomBesideTheThread);
  if (started != 0) throw std::bad_alloc();
}

}  // namespace kolvex
