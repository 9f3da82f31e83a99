/*
 * Runs a report on a worker thread and collects its finished pages, which can be read meanwhile.
 * Generate and Show both stop the previous worker before replacing the document. The mutex guards
 * the pages, totals, failure and state flags; changed_ is read without it, and so is set only
 * while no worker runs. A failure is kept until TakeFailure fetches it.
 */
#include "platform/win32/PreviewDocument.h"

#include <utility>

#include "engine/CancellableRun.h"
#include "engine/KolvexError.h"
#include "engine/Layout.h"
#include "engine/QuickRep.h"
#include "engine/ReportRun.h"
#include "platform/win32/GdiTextMetrics.h"

namespace kolvex {

PreviewDocument::~PreviewDocument() { Stop(); }

// The worker keeps a reference to the report, which must outlive the run. Stop comes first:
// clearing cancel_ with the old worker still running could let it carry on.
void PreviewDocument::Generate(TQuickRep& report, std::function<void()> changed) {
  Stop();
  cancel_ = false;
  changed_ = std::move(changed);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_.clear();
    totals_ = DocumentTotals{};
    failure_ = nullptr;
    generating_ = true;
    saved_ = false;
  }
  try {
    worker_ = std::thread([this, &report] { Run(report); });
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    generating_ = false;
    throw KolvexError("ERROR: No se puede iniciar la generacion de la vista previa");
  }
}

void PreviewDocument::Run(TQuickRep& report) {
  DocumentTotals totals;
  std::exception_ptr failure;
  try {
    // The layout's measurer is this thread's own: GDI fonts and DCs stay on one thread.
    GdiTextMetrics metrics;
    Layout layout(report, metrics, [this](Page&& page) {
      auto finished = std::make_shared<const Page>(std::move(page));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        pages_.push_back(std::move(finished));
      }
      // Called on the worker with the mutex released, so the callback can call Current or PageAt
      // without deadlock.
      if (changed_) changed_();
    });
    CancellableSink sink(layout, cancel_);
    RunReport(report, sink);
    // Not reached after a cancel or a failure: the totals stay at their defaults, while pages
    // already finished remain.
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
  if (changed_) changed_();
}

// Waits for the worker, so it must not be called from changed_, and changed_ must not wait for the
// thread that is in here.
void PreviewDocument::Stop() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

void PreviewDocument::Show(SavedDocument saved) {
  Stop();
  std::vector<std::shared_ptr<const Page>> pages;
  pages.reserve(saved.Pages.size());
  for (Page& page : saved.Pages) pages.push_back(std::make_shared<const Page>(std::move(page)));
  std::lock_guard<std::mutex> lock(mutex_);
  pages_ = std::move(pages);
  totals_ = saved.Totals;
  failure_ = nullptr;
  saved_ = true;
}

PreviewDocument::State PreviewDocument::Current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return State{static_cast<int>(pages_.size()), generating_, saved_};
}

std::shared_ptr<const Page> PreviewDocument::PageAt(int index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
  return pages_[static_cast<std::size_t>(index)];
}

DocumentTotals PreviewDocument::Totals() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return totals_;
}

std::exception_ptr PreviewDocument::TakeFailure() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Emptied as it is read, so a failure is handed out once.
  return std::exchange(failure_, nullptr);
}

std::vector<Page> PreviewDocument::Copy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Page> pages;
  pages.reserve(pages_.size());
  for (const auto& page : pages_) pages.push_back(*page);
  return pages;
}

}  // namespace kolvex
