/*
 * Runs the report on a worker thread that appends finished pages to a spool, while the window's
 * thread reads them back through a small cache of decoded pages. mutex_ guards the spool pointer,
 * totals, failure and flags; cancel_ and painters_ are atomics that the run checks as it goes. A
 * new run and a loaded report both stop the worker before they swap the spool. Print, Save and
 * Export act on the result once generating_ is false.
 */
#include "engine/PreviewDocument.h"

#include <utility>

#include "engine/CancellableRun.h"
#include "engine/KolvexError.h"
#include "engine/Layout.h"
#include "engine/QuickRep.h"
#include "engine/ReportRun.h"
#include "engine/TextMetrics.h"

namespace kolvex {

// The report is held by reference and must outlive this object. An empty spool exists from the
// start, so readers need no null check.
PreviewDocument::PreviewDocument(TQuickRep& report, PreviewCommands commands, MetricsMaker metrics,
                                 std::size_t spoolMemory)
    : report_(report),
      commands_(std::move(commands)),
      metrics_(std::move(metrics)),
      spoolMemory_(spoolMemory),
      spool_(std::make_shared<PageSpool>(spoolMemory)),
      printerIndex_(report.PrinterSettings.PrinterIndex()),
      copies_(report.PrinterSettings.Copies) {}

PreviewDocument::~PreviewDocument() { Stop(); }

void PreviewDocument::Generate(std::function<void()> changed) {
  // The old worker must be joined first: it reads changed_ without a lock, cancel_ may not be
  // reset under it, and assigning to a joinable std::thread terminates the program.
  Stop();
  cancel_ = false;
  changed_ = std::move(changed);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ReplacePagesLocked(std::make_shared<PageSpool>(spoolMemory_));
    totals_ = DocumentTotals{};
    failure_ = nullptr;
    generating_ = true;
    saved_ = false;
  }
  try {
    worker_ = std::thread([this] { Run(); });
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without this the commands would go on refusing as if a run were under way.
    generating_ = false;
    throw KolvexError("ERROR: No se puede iniciar la generacion de la vista previa");
  }
}

void PreviewDocument::Run() {
  DocumentTotals totals;
  std::exception_ptr failure;
  std::shared_ptr<PageSpool> spool;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With its own reference the run can append without taking mutex_ for each page.
    spool = spool_;
  }
  try {
    const std::unique_ptr<TextMetrics> metrics = metrics_();
    Layout layout(report_, *metrics, [this, &spool](Page&& page) {
      if (cancel_.load(std::memory_order_relaxed)) throw RunCancelled{};
      spool->Append(page);  // the spool's own lock: a painting window is not held up
      if (changed_) changed_();
    });
    CancellableSink sink(layout, cancel_, [this] { LetPaintersThrough(); });
    RunReport(report_, sink);
    // Reached only when the run completes; a cancelled or failed one publishes default totals.
    totals = layout.Totals();
  } catch (const RunCancelled&) {
  } catch (...) {
    failure = std::current_exception();  // shown on the window's thread
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    totals_ = totals;
    failure_ = failure;
    generating_ = false;
  }
  // Called after the lock is released and generating_ is false, so the callback can call Current,
  // which takes the same non-recursive mutex, and sees the final state.
  if (changed_) changed_();
}

void PreviewDocument::LetPaintersThrough() {
  if (painters_.load() == 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  // Cancelling also ends the wait, otherwise Stop called while a Painting is alive would join a
  // thread that never wakes.
  painted_.wait(lock, [this] { return painters_ == 0 || cancel_.load(); });
}

PreviewDocument::Painting::Painting(PreviewDocument& document) : document_(document) {
  std::lock_guard<std::mutex> lock(document_.mutex_);
  ++document_.painters_;
}

PreviewDocument::Painting::~Painting() {
  {
    std::lock_guard<std::mutex> lock(document_.mutex_);
    --document_.painters_;
  }
  document_.painted_.notify_all();
}

void PreviewDocument::Cancel() {
  {
    // Under the lock: a run between its check and its wait still sees it.
    std::lock_guard<std::mutex> lock(mutex_);
    cancel_ = true;
  }
  painted_.notify_all();
}

void PreviewDocument::Finish() {
  // Not joinable when no run was started or it was already joined, so repeated calls do nothing.
  // `changed` runs on the worker and must not call this, since a thread cannot join itself.
  if (worker_.joinable()) worker_.join();
}

PreviewDocument::State PreviewDocument::Current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Once generating_ reads false the count is final: Run appends its last page before it takes the
  // lock to clear the flag.
  return State{static_cast<int>(spool_->Count()), generating_, saved_};
}

void PreviewDocument::ReplacePagesLocked(std::shared_ptr<PageSpool> spool) {
  spool_ = std::move(spool);
  // Cached pages belong to the old spool, and the same index now means another page. The Page
  // objects stay for reuse.
  for (Decoded& decoded : decoded_) decoded.index = -1;
}

std::shared_ptr<const Page> PreviewDocument::PageAt(int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Refusing negative indexes also keeps -1 from matching an empty slot below.
  if (index < 0 || static_cast<std::size_t>(index) >= spool_->Count()) return nullptr;
  Decoded* oldest = &decoded_[0];
  for (Decoded& decoded : decoded_) {
    if (decoded.index == index) {
      decoded.lastUse = ++uses_;
      return decoded.page;
    }
    // With lastUse 5, 8, 6, 7 and a page not in the cache, slot 0 is reused and stamped 9. Unused
    // slots hold 0, so they are filled first.
    if (decoded.lastUse < oldest->lastUse) oldest = &decoded;
  }
  // The page it held is decoded over unless a window still holds it.
  if (!oldest->page || oldest->page.use_count() > 1) oldest->page = std::make_shared<Page>();
  // Cleared before reading: if Read throws halfway, the slot must not pass for a good copy of
  // either page.
  oldest->index = -1;
  try {
    spool_->Read(static_cast<std::size_t>(index), *oldest->page);
  } catch (...) {
    // An error already waiting to be taken is not replaced by this one.
    if (!failure_) failure_ = std::current_exception();
    return nullptr;
  }
  oldest->index = index;
  oldest->lastUse = ++uses_;
  return oldest->page;
}

std::shared_ptr<const PageSource> PreviewDocument::Pages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return spool_;
}

DocumentTotals PreviewDocument::Totals() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return totals_;
}

std::exception_ptr PreviewDocument::TakeFailure() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(failure_, nullptr);
}

void PreviewDocument::ChoosePrinter(int index, int copies) {
  printerIndex_ = index;
  // Zero or negative counts become one copy; the printer index is stored unchecked.
  copies_ = copies < 1 ? 1 : copies;
}

// The caller holds mutex_ and reads saved_ under the same lock, so both answers describe one
// state.
void PreviewDocument::CheckIdleLocked(const char* command) const {
  if (generating_)
    throw KolvexError(std::string("ERROR: ") + command +
                      ": las paginas se estan generando todavia");
}

void PreviewDocument::Print() {
  bool saved = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CheckIdleLocked("Imprimir");
    saved = saved_;
  }
  // The lock is already released here, because Pages and Totals below take it themselves.
  if (!saved) {
    if (commands_.Print) commands_.Print(printerIndex_, copies_);
    return;
  }
  if (commands_.PrintPages) commands_.PrintPages(*Pages(), Totals(), printerIndex_, copies_);
}

void PreviewDocument::Save(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CheckIdleLocked("Guardar");
  }
  // The temporary shared_ptr from Pages lives until the call returns, which keeps the spool alive
  // while it is written.
  SaveReport(*Pages(), Totals(), path);
}

void PreviewDocument::Export(const std::string& path, const std::string& format) {
  bool saved = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CheckIdleLocked("Exportar");
    saved = saved_;
  }
  if (!saved) {
    if (commands_.Export) commands_.Export(path, format);
    return;
  }
  // Nothing generates while a saved report is shown: its pages stay as they are.
  if (commands_.ExportPages) commands_.ExportPages(*Pages(), Totals(), path, format);
}

void PreviewDocument::Open(const std::string& path) {
  // Into a spool of its own, a page at a time: a damaged file, one changed
  // while it is read, or a failing scratch file leaves the pages shown as
  // they were.
  auto spool = std::make_shared<PageSpool>(spoolMemory_);
  const DocumentTotals totals = LoadReport(path, [&spool](Page&& page) { spool->Append(page); });
  ShowSpool(std::move(spool), totals);
}

void PreviewDocument::Show(SavedDocument saved) {
  auto spool = std::make_shared<PageSpool>(spoolMemory_);
  for (Page& page : saved.Pages) {
    spool->Append(page);
    // Frees each page once it is encoded, so the whole document is not held twice.
    page = Page{};
  }
  ShowSpool(std::move(spool), saved.Totals);
}

void PreviewDocument::ShowSpool(std::shared_ptr<PageSpool> spool, const DocumentTotals& totals) {
  // Must come before the lock: the worker needs mutex_ to finish, and joining it with the mutex
  // held would deadlock.
  Stop();
  std::lock_guard<std::mutex> lock(mutex_);
  ReplacePagesLocked(std::move(spool));
  totals_ = totals;
  failure_ = nullptr;
  generating_ = false;
  saved_ = true;
}

}  // namespace kolvex
