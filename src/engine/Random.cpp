/*
 * Draws uniform whole numbers from one process-wide engine, created on the first draw that needs
 * it.
 */
#include "engine/Random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace kolvex {
namespace {

struct Generator {
  std::mutex mutex;
  std::mt19937 engine{static_cast<std::mt19937::result_type>(
      std::chrono::system_clock::now().time_since_epoch().count())};
};

Generator& TheGenerator() {
  static Generator g;
  return g;
}

}  // namespace

int LibraryRandom(int n) {
  if (n <= 1) return 0;
  Generator& g = TheGenerator();
  // Each draw changes the engine's state, so threads must take turns.
  std::lock_guard<std::mutex> lock(g.mutex);
  return std::uniform_int_distribution<int>(0, n - 1)(g.engine);
}

}  // namespace kolvex
