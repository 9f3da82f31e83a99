#include "engine/PreviewDocument.h"

#include <utility>

#include "engine/CancellableRun.h"
#include "engine/KolvexError.h"
#include "engine/Layout.h"
#include "engine/QuickRep.h"
#include "engine/ReportRun.h"
#include "engine/TextMetrics.h"

namespace kolvex {

PreviewDocument::PreviewDocument(TQuickRep& report, PreviewCommands commands, MetricsMaker metrics)
    : report_(report),
      commands_(std::move(commands)),
      metrics_(std::move(metrics)),
      printerIndex_(report.PrinterSettings.PrinterIndex()),
      copies_(report.PrinterSettings.Copies) {}

PreviewDocument::~PreviewDocument() { Stop(); }

void PreviewDocument::Generate(std::function<void()> changed) {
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
    worker_ = std::thread([this] { Run(); });
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    generating_ = false;
    throw KolvexError("ERROR: No se puede iniciar la generacion de la vista previa");
  }
}

void PreviewDocument::Run() {
  DocumentTotals totals;
  std::exception_ptr failure;
  try {
    const std::unique_ptr<TextMetrics> metrics = metrics_();
    Layout layout(report_, *metrics, [this](Page&& page) {
      if (cancel_.load(std::memory_order_relaxed)) throw RunCancelled{};
      auto finished = std::make_shared<const Page>(std::move(page));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        pages_.push_back(std::move(finished));
      }
      if (changed_) changed_();
    });
    CancellableSink sink(layout, cancel_, [this] { LetPaintersThrough(); });
    RunReport(report_, sink);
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

void PreviewDocument::LetPaintersThrough() {
  if (painters_.load() == 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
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
  if (worker_.joinable()) worker_.join();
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
  return std::exchange(failure_, nullptr);
}

std::vector<Page> PreviewDocument::Copy() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Page> pages;
  pages.reserve(pages_.size());
  for (const auto& page : pages_) pages.push_back(*page);
  return pages;
}

void PreviewDocument::ChoosePrinter(int index, int copies) {
  printerIndex_ = index;
  copies_ = copies < 1 ? 1 : copies;
}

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
  if (!saved) {
    if (commands_.Print) commands_.Print(printerIndex_, copies_);
    return;
  }
  if (commands_.PrintPages)
    commands_.PrintPages(PageList(Copy()), Totals(), printerIndex_, copies_);
}

void PreviewDocument::Save(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CheckIdleLocked("Guardar");
  }
  SaveReport(PageList(Copy()), Totals(), path);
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
  if (commands_.ExportPages) commands_.ExportPages(PageList(Copy()), Totals(), path, format);
}

void PreviewDocument::Open(const std::string& path) { Show(LoadReport(path)); }

void PreviewDocument::Show(SavedDocument saved) {
  Stop();
  std::vector<std::shared_ptr<const Page>> pages;
  pages.reserve(saved.Pages.size());
  for (Page& page : saved.Pages) pages.push_back(std::make_shared<const Page>(std::move(page)));
  std::lock_guard<std::mutex> lock(mutex_);
  pages_ = std::move(pages);
  totals_ = saved.Totals;
  failure_ = nullptr;
  generating_ = false;
  saved_ = true;
}

}  // namespace kolvex
