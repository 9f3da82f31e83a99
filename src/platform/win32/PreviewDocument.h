#pragma once
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Page.h"
#include "engine/SavedReport.h"

namespace kolvex {

class TQuickRep;

// The pages a preview shows: made by a run of the report on a thread of its
// own and handed over one by one as each is finished, or read from a saved
// report. The report's event handlers run on that thread until the run ends.
class PreviewDocument {
 public:
  PreviewDocument() = default;
  ~PreviewDocument();
  PreviewDocument(const PreviewDocument&) = delete;
  PreviewDocument& operator=(const PreviewDocument&) = delete;

  // Starts the run; `changed` is called on the generating thread after every
  // page and once when the run ends. Throws when no thread can be made.
  void Generate(TQuickRep& report, std::function<void()> changed);
  // Ends the run at its next band with a cancellation (no error), and waits.
  void Stop();

  // Replaces the pages with a saved report's; stops the run first.
  void Show(SavedDocument saved);

  struct State {
    int Pages = 0;
    bool Generating = false;
    bool Saved = false;  // the pages are a saved report's, not the run's
  };
  State Current() const;
  // Null past the last page.
  std::shared_ptr<const Page> PageAt(int index) const;
  DocumentTotals Totals() const;
  // The error that ended the run, once: the pages made before it stay.
  std::exception_ptr TakeFailure();
  // Every page, for the commands that need the whole document.
  std::vector<Page> Copy() const;

 private:
  void Run(TQuickRep& report);

  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::function<void()> changed_;

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<const Page>> pages_;
  DocumentTotals totals_;
  bool generating_ = false;
  bool saved_ = false;
  std::exception_ptr failure_;
};

}  // namespace kolvex
