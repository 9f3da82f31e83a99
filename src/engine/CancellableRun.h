#pragma once
#include <atomic>
#include <functional>
#include <utility>

#include "engine/Layout.h"
#include "engine/ReportRun.h"

namespace kolvex {

// Thrown through a run that was cancelled (a preview window closed, or the
// user cancelled from the progress display); never reported.
struct RunCancelled {};

// Passes a run to the layout and stops it between bands once cancelled, so
// that even a roll, whose one page ends only with the run, stops at once.
// The optional pause runs before every band (to let another thread in).
class CancellableSink : public BandSink {
 public:
  CancellableSink(Layout& layout, const std::atomic<bool>& cancel,
                  std::function<void()> pause = nullptr)
      : layout_(layout), cancel_(cancel), pause_(std::move(pause)) {}
  void StartRun(TQuickRep& report) override {
    Check();
    layout_.StartRun(report);
  }
  void PrintBand(TQRBand& band, const RunState& state) override {
    if (pause_) pause_();
    Check();
    layout_.PrintBand(band, state);
  }
  void EndRun() override { layout_.EndRun(); }

 private:
  void Check() const {
    if (cancel_.load(std::memory_order_relaxed)) throw RunCancelled{};
  }
  Layout& layout_;
  const std::atomic<bool>& cancel_;
  std::function<void()> pause_;
};

}  // namespace kolvex
