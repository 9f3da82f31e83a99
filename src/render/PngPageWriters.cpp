/*
 * Passes drawn pages to worker threads through a queue, with a fixed set of buffers going round:
 * Scratch takes one from free_, Finish ties it to a job, and Run gives it back once the page is
 * written. The mutex guards the queue, the free buffers, the failure and the stop flag. Drawer and
 * workers wait on the same condition variable, so changes wake them all.
 */
#include "render/PngPageWriters.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "base/OutputFile.h"

namespace kolvex {

// 4 processors give 3 threads and 2 give 1; 1 or 0 gives none, and the caller then finishes the
// pages.
unsigned PngPageThreads(unsigned processors, unsigned most) {
  return processors > 1 ? std::min(processors - 1, most) : 0;
}

PngPageWriters::PngPageWriters(unsigned threads) {
  // One page's buffers for each thread, and one for the page being drawn.
  for (unsigned i = 0; i <= threads; ++i) {
    scratch_.push_back(std::make_unique<PngScratch>());
    free_.push_back(scratch_.back().get());
  }
  // A process out of threads finishes its pages on fewer, or itself. No
  // growth of threads_ may throw once one runs.
  threads_.reserve(threads);
  try {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
  }
}

PngPageWriters::~PngPageWriters() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

PngScratch& PngPageWriters::Scratch() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !free_.empty() || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  current_ = free_.back();
  free_.pop_back();
  return *current_;
}

void PngPageWriters::Finish(std::unique_ptr<PngStreamWriter> png, OutputFile& file) {
  Job job{std::move(png), &file, std::exchange(current_, nullptr)};
  if (threads_.empty()) {
    Run(std::move(job));
    Wait();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void PngPageWriters::Wait() {
  std::unique_lock lock(mutex_);
  // Buffers handed out and never finished are not waited for.
  const std::size_t out = current_ ? 1 : 0;
  // Each queued or running job holds one buffer, so all buffers back means no job is left.
  changed_.wait(lock, [this, out] { return free_.size() + out == scratch_.size(); });
  if (failure_) std::rethrow_exception(failure_);
}

void PngPageWriters::Work() {
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    Run(std::move(job));
  }
}

void PngPageWriters::Run(Job job) {
  std::exception_ptr failure;
  try {
    job.Png->Finish();
    job.File->Finish();
  } catch (...) {
    failure = std::current_exception();
  }
  // The writer points into the buffers, so it goes before another page can take them.
  job.Png.reset();
  {
    std::lock_guard lock(mutex_);
    if (failure && !failure_) failure_ = failure;
    free_.push_back(job.Scratch);
  }
  changed_.notify_all();
}

}  // namespace kolvex
