// How soon a preview has its first page to show: from the start of the run
// on its own thread to the first page painted at the width of a window,
// for invoices of growing length. The rest of the run is then cancelled.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "ListingReport.h"
#include "model/RepDef.h"
#include "platform/posix/PreviewSession.h"

namespace kolvex {
namespace {

void BM_PreviewFirstPage(benchmark::State& state) {
  TQRep report;
  bench::BuildListing(report, state.range(0), [](int64_t i) {
    return "Articulo " + std::to_string(i + 1) + " de la factura";
  });
  // A window of 1000 pixels across an A4 page.
  constexpr double kPixelsPerMM = 1000 / 210.0;
  cairo_surface_t* screen =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, static_cast<int>(297 * kPixelsPerMM));
  for (auto _ : state) {
    PreviewSession session(report, {});
    std::mutex mutex;
    std::condition_variable woken;
    const auto start = std::chrono::steady_clock::now();
    session.Document().Generate([&] {
      std::lock_guard<std::mutex> lock(mutex);
      woken.notify_all();
    });
    bool generating = true;
    {
      std::unique_lock<std::mutex> lock(mutex);
      woken.wait(lock, [&] { return session.Pages(generating) > 0 || !generating; });
    }
    cairo_t* cr = cairo_create(screen);
    session.Paint(0, cr, kPixelsPerMM);
    cairo_destroy(cr);
    const auto painted = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    session.Document().Cancel();
    session.Document().Finish();
  }
  cairo_surface_destroy(screen);
}
BENCHMARK(BM_PreviewFirstPage)
    ->Arg(100)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvex

BENCHMARK_MAIN();
