#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Page.h"
#include "engine/PageSpool.h"
#include "engine/PreviewCommands.h"
#include "engine/SavedReport.h"

namespace kolvex {

class TQuickRep;
class TextMetrics;

// The pages a preview window shows, the same on every system: made by a run
// of the report on a thread of its own and handed over one by one as each
// is finished, or read from a saved report. The report's event handlers run
// on that thread until the run ends; everything else is for the window's
// thread. The window draws the pages; this knows no screen. The pages are
// kept compact in a spool (a scratch file once there are many) and decoded
// when the window asks for one.
class PreviewDocument {
 public:
  // Makes the metrics the run lays pages out with, on the generating thread
  // (a system's fonts may belong to the thread that made them).
  using MetricsMaker = std::function<std::unique_ptr<TextMetrics>()>;

  // spoolMemory: the encoded pages kept in memory before they go to a
  // scratch file (PageSpool).
  PreviewDocument(TQuickRep& report, PreviewCommands commands, MetricsMaker metrics,
                  std::size_t spoolMemory = PageSpool::kDefaultMemoryLimit);
  ~PreviewDocument();  // stops the run
  PreviewDocument(const PreviewDocument&) = delete;
  PreviewDocument& operator=(const PreviewDocument&) = delete;

  // Starts a run; `changed` is called on the generating thread after every
  // page and once when the run ends. Throws KolvexError when no thread can be made.
  void Generate(std::function<void()> changed);
  // The run ends at its next band or page with a cancellation, not an error.
  void Cancel();
  // Waits for the generating thread; after it `changed` is never called again.
  void Finish();
  void Stop() {
    Cancel();
    Finish();
  }

  struct State {
    int Pages = 0;
    bool Generating = false;
    bool Saved = false;  // the pages are a saved report's, not the run's
  };
  State Current() const;
  // Null past the last page, or when the page cannot be read back (the
  // reason then comes from TakeFailure). The last few pages asked for are
  // kept decoded.
  std::shared_ptr<const Page> PageAt(int index) const;
  DocumentTotals Totals() const;
  // The error that ended the run, once: the pages made before it stay.
  std::exception_ptr TakeFailure();
  // The pages as they are kept, read one at a time.
  std::shared_ptr<const PageSource> Pages() const;

  // Held by the window while it paints: the run waits between bands
  // meanwhile, since both may measure text through one locked font map and
  // a run that never pauses would keep the first page off the screen.
  class Painting {
   public:
    explicit Painting(PreviewDocument& document);
    ~Painting();
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;

   private:
    PreviewDocument& document_;
  };

  // The printer (-1: the default) and copies the window's prints go to.
  int PrinterIndex() const { return printerIndex_; }
  int Copies() const { return copies_; }
  void ChoosePrinter(int index, int copies);

  // Once the run has ended; throw KolvexError. Print and Export are new
  // runs, or the pages of a saved report shown.
  void Print();
  void Save(const std::string& path);
  void Export(const std::string& path, const std::string& format);
  // Reads the file before anything changes, then stops the run and shows
  // it: a damaged file leaves the pages shown as they were.
  void Open(const std::string& path);
  void Show(SavedDocument saved);

 private:
  void Run();
  void LetPaintersThrough();
  // Commands that need every page refuse while the run goes on.
  void CheckIdleLocked(const char* command) const;
  void ReplacePagesLocked(std::shared_ptr<PageSpool> spool);
  void ShowSpool(std::shared_ptr<PageSpool> spool, const DocumentTotals& totals);

  TQuickRep& report_;
  PreviewCommands commands_;
  MetricsMaker metrics_;
  const std::size_t spoolMemory_;
  std::function<void()> changed_;
  std::thread worker_;
  std::atomic<bool> cancel_{false};

  mutable std::mutex mutex_;
  // Replaced by a new run or a saved report; whoever reads keeps its own.
  std::shared_ptr<PageSpool> spool_;
  struct Decoded {
    int index = -1;
    std::shared_ptr<Page> page;
    unsigned lastUse = 0;
  };
  static constexpr std::size_t kDecodedPages = 4;
  mutable std::array<Decoded, kDecodedPages> decoded_;
  mutable unsigned uses_ = 0;
  DocumentTotals totals_;
  bool generating_ = false;
  bool saved_ = false;
  mutable std::exception_ptr failure_;
  // Changed under mutex_ only, so a run waiting for the last painter cannot
  // miss its leaving; read without it to pass quickly when none paints.
  std::atomic<int> painters_{0};
  std::condition_variable painted_;

  int printerIndex_ = -1;
  int copies_ = 1;
};

}  // namespace kolvex
