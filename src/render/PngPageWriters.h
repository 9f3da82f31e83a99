#pragma once
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "render/PngStreamWriter.h"

namespace kolvex {

class OutputFile;

// The pages of a PNG export finished (compressed and written) on a few
// threads while the next page is drawn: compressing a page takes longer than
// drawing it. Each page is a file of its own, so what is written does not
// depend on the thread that writes it; at most one page per thread waits, so
// the memory is that of a few pages however many there are.
class PngPageWriters {
 public:
  // With no threads every page is finished by the caller as it is handed over.
  explicit PngPageWriters(unsigned threads);
  // Waits for the pages under way; pages not begun are dropped.
  ~PngPageWriters();
  PngPageWriters(const PngPageWriters&) = delete;
  PngPageWriters& operator=(const PngPageWriters&) = delete;

  // The buffers for the next page's writer: waits until a page's are free.
  // Rethrows the failure of a page finished before.
  PngScratch& Scratch();
  // Finishes the writer made on the last Scratch, then its file (which must
  // outlive this object).
  void Finish(std::unique_ptr<PngStreamWriter> png, OutputFile& file);
  // Waits for every page handed over; rethrows the first failure.
  void Wait();

 private:
  struct Job {
    std::unique_ptr<PngStreamWriter> Png;
    OutputFile* File;
    PngScratch* Scratch;
  };
  void Work();
  // Runs the job and frees its buffers; a failure is kept for the caller.
  void Run(Job job);

  std::vector<std::unique_ptr<PngScratch>> scratch_;
  std::vector<PngScratch*> free_;
  PngScratch* current_ = nullptr;  // handed out by Scratch, not yet to Finish
  std::deque<Job> jobs_;
  std::exception_ptr failure_;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> threads_;
};

// The threads worth finishing pages on beside the one that draws: one fewer
// than the processors this process may run on, at most `most`.
unsigned PngPageThreads(unsigned processors, unsigned most = 3);

}  // namespace kolvex
