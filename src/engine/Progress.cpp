/*
 * Keeps one process-wide progress opener behind a mutex and calls it for reports that want
 * progress shown.
 */
#include "engine/Progress.h"

#include <mutex>
#include <utility>

#include "engine/QuickRep.h"

namespace kolvex {
namespace {

std::mutex& OpenerLock() {
  static std::mutex lock;
  return lock;
}

ProgressOpener& Opener() {
  static ProgressOpener opener;
  return opener;
}

}  // namespace

void SetProgressOpener(ProgressOpener opener) {
  std::lock_guard<std::mutex> guard(OpenerLock());
  Opener() = std::move(opener);
}

std::unique_ptr<ProgressReporter> OpenProgress(const TQuickRep& report) {
  if (!report.ShowProgress) return nullptr;
  ProgressOpener opener;
  {
    std::lock_guard<std::mutex> guard(OpenerLock());
    // Copied under the lock but called outside it, so an opener may itself call SetProgressOpener
    // without deadlock.
    opener = Opener();
  }
  return opener ? opener(report) : nullptr;
}

}  // namespace kolvex
