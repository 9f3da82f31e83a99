#include "platform/posix/PreviewSession.h"

#include <utility>

#include "engine/CancellableRun.h"
#include "engine/KolvexError.h"
#include "engine/Layout.h"
#include "engine/QuickRep.h"
#include "engine/ReportRun.h"
#include "engine/SavedReport.h"
#include "platform/posix/CairoPainter.h"
#include "platform/posix/PangoTextMetrics.h"

namespace kolvex {

PreviewSession::PreviewSession(TQuickRep& report, PreviewCommands commands)
    : report_(report), commands_(std::move(commands)) {
  printerIndex_ = report.PrinterSettings.PrinterIndex;
  copies_ = report.PrinterSettings.Copies;
}

PreviewSession::~PreviewSession() {
  Cancel();
  Finish();
}

void PreviewSession::Start(std::function<void()> wake) {
  Finish();
  wake_ = std::move(wake);
  cancel_ = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pages_.clear();
    totals_ = DocumentTotals{};
    failure_ = nullptr;
    generating_ = true;
    opened_ = false;
  }
  try {
    worker_ = std::thread([this] { Generate(); });
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    generating_ = false;
    throw;
  }
}

void PreviewSession::Generate() {
  DocumentTotals totals;
  std::exception_ptr failure;
  try {
    PangoTextMetrics metrics;
    Layout layout(report_, metrics, [this](Page&& page) {
      if (cancel_.load(std::memory_order_relaxed)) throw RunCancelled{};
      {
        std::lock_guard<std::mutex> lock(mutex_);
        pages_.push_back(std::move(page));
      }
      if (wake_) wake_();
    });
    CancellableSink sink(layout, cancel_, [this] { LetPaintersThrough(); });
    RunReport(report_, sink);
    totals = layout.Totals();
  } catch (const RunCancelled&) {
  } catch (...) {
    failure = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    totals_ = totals;
    failure_ = failure;
    generating_ = false;
  }
  if (wake_) wake_();
}

void PreviewSession::LetPaintersThrough() {
  if (painters_.load() == 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  painted_.wait(lock, [this] { return painters_.load() == 0 || cancel_.load(); });
}

void PreviewSession::Cancel() {
  cancel_ = true;
  painted_.notify_all();
}

void PreviewSession::Finish() {
  if (worker_.joinable()) worker_.join();
}

int PreviewSession::Pages(bool& generating) {
  std::exception_ptr failure;
  int count = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    generating = generating_;
    count = static_cast<int>(pages_.size());
    std::swap(failure, failure_);
  }
  if (failure) std::rethrow_exception(failure);
  return count;
}

void PreviewSession::PageSize(int page, double& widthMM, double& lengthMM) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (page < 0 || page >= static_cast<int>(pages_.size())) {
    widthMM = report_.Page.Width();
    lengthMM = report_.Page.Length();
    return;
  }
  widthMM = pages_[static_cast<std::size_t>(page)].WidthMM;
  lengthMM = pages_[static_cast<std::size_t>(page)].LengthMM;
}

// Under the lock, with the generating thread held between bands meanwhile.
void PreviewSession::Paint(int page, cairo_t* cr, double pixelsPerMM) {
  ++painters_;
  struct Done {
    PreviewSession& session;
    ~Done() {
      --session.painters_;
      session.painted_.notify_all();
    }
  } done{*this};
  std::lock_guard<std::mutex> lock(mutex_);
  if (page < 0 || page >= static_cast<int>(pages_.size()) || pixelsPerMM <= 0) return;
  const Page& shown = pages_[static_cast<std::size_t>(page)];
  if (!fonts_) fonts_ = std::make_unique<PangoTextMetrics>();
  PaintOptions options;
  options.Dpi = pixelsPerMM * 25.4;
  options.SnapToPixels = true;
  CairoPainter painter(*fonts_, totals_, options);
  cairo_save(cr);
  cairo_scale(cr, pixelsPerMM, pixelsPerMM);
  cairo_rectangle(cr, 0, 0, shown.WidthMM, shown.LengthMM);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  painter.Paint(cr, shown);
  cairo_restore(cr);
}

void PreviewSession::ChoosePrinter(int index, int copies) {
  printerIndex_ = index;
  copies_ = copies < 1 ? 1 : copies;
}

void PreviewSession::CheckIdle(const char* command) {
  std::lock_guard<std::mutex> lock(mutex_);
  CheckIdleLocked(command);
}

void PreviewSession::CheckIdleLocked(const char* command) const {
  if (generating_)
    throw KolvexError(std::string("ERROR: ") + command +
                      ": las paginas se estan generando todavia");
}

void PreviewSession::Print() {
  std::unique_lock<std::mutex> lock(mutex_);
  CheckIdleLocked("Imprimir");
  if (!opened_) {
    lock.unlock();
    commands_.Print(printerIndex_, copies_);
    return;
  }
  std::vector<Page> pages = pages_;
  const DocumentTotals totals = totals_;
  lock.unlock();
  commands_.PrintPages(std::move(pages), totals, printerIndex_, copies_);
}

void PreviewSession::Save(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  CheckIdleLocked("Guardar");
  SaveReport(pages_, totals_, path);
}

void PreviewSession::Export(const std::string& path, const std::string& format) {
  std::unique_lock<std::mutex> lock(mutex_);
  CheckIdleLocked("Exportar");
  if (!opened_) {
    lock.unlock();
    commands_.Export(path, format);
    return;
  }
  // Nothing generates while a saved report is shown: its pages stay as they are.
  lock.unlock();
  commands_.ExportPages(pages_, totals_, path, format);
}

void PreviewSession::Open(const std::string& path) {
  SavedDocument document = LoadReport(path);
  Cancel();
  Finish();
  std::lock_guard<std::mutex> lock(mutex_);
  pages_ = std::move(document.Pages);
  totals_ = document.Totals;
  failure_ = nullptr;
  generating_ = false;
  opened_ = true;
}

}  // namespace kolvex
