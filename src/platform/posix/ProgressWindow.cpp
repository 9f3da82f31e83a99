// The progress window of prints, from the windowing module.
#include "platform/ProgressWindow.h"

#include <memory>

#include "engine/Progress.h"
#include "engine/QuickRep.h"
#include "engine/TextEncoding.h"
#include "platform/posix/WindowingModule.h"

namespace kolvex {
namespace {

// Forwards a print's progress to one window of the module. It owns that window and closes it on
// destruction; copying is deleted so that it is closed once.
class ProgressWindow : public ProgressReporter {
 public:
  ProgressWindow(const KolvexWindowingApi& module, KolvexProgressWindow* window)
      : module_(module), window_(window) {}
  ~ProgressWindow() override { module_.CloseProgress(window_); }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // The module's nonzero or zero answer is passed back to the caller as true or false.
  bool PageGenerated(int pageNumber) override {
    return module_.ProgressPage(window_, pageNumber) != 0;
  }
  void Sending() override { module_.ProgressSending(window_); }

 private:
  // A reference, so the module's table must outlive this reporter.
  const KolvexWindowingApi& module_;
  KolvexProgressWindow* window_;
};

}  // namespace

// Null when there is no module or it opens no window, so the caller must be ready to go on without
// a reporter.
std::unique_ptr<ProgressReporter> OpenProgressWindow(const TQuickRep& report) {
  const KolvexWindowingApi* module = WindowingModule();
  if (!module) return nullptr;
  KolvexProgressWindow* window = module->OpenProgress(ToUtf8(report.ReportTitle).c_str());
  if (!window) return nullptr;
  return std::make_unique<ProgressWindow>(*module, window);
}

}  // namespace kolvex
