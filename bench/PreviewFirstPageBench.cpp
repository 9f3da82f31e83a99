// How soon a preview has its first page to show: from the start of the run
// on its own thread to the first page painted at the width of a window,
// for invoices of growing length. The rest of the run is then cancelled.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "model/RepDef.h"
#include "platform/posix/PreviewSession.h"

namespace kolvex {
namespace {

TQRLabel& AddLabel(TQRep& report, TQRBand& band, double left, double width) {
  auto& label = report.Create<TQRLabel>();
  label.SetParent(&band);
  label.Size = TQRSize{left, 0, width, 5};
  return label;
}

// Page header with the page number; detail of quantity, description and
// amount; footer with the number of lines, known only at the end.
void BuildInvoice(TQRep& report, int64_t lines) {
  report.InicieDatos();
  report.Page.SetPaperSize(TQRPaperSize::A4);
  auto& header = report.Create<TQRBand>(rbPageHeader);
  header.Height = 10;
  auto& page = report.Create<TQRSysData>();
  page.SetParent(&header);
  page.Data = qrsPageNumber;
  page.Size = TQRSize{0, 0, 40, 5};
  auto& detail = report.Create<TQRBand>(rbDetail);
  detail.Height = 5;
  AddLabel(report, detail, 0, 20);
  AddLabel(report, detail, 22, 120);
  AddLabel(report, detail, 150, 40).Alignment = taRightJustify;
  auto& footer = report.Create<TQRBand>(rbPageFooter);
  footer.Height = 10;
  auto& count = report.Create<TQRSysData>();
  count.SetParent(&footer);
  count.Data = qrsDetailCount;
  count.Size = TQRSize{0, 0, 40, 5};
  for (int64_t i = 0; i < lines; ++i) {
    report.AlmaceneItem(1, 0, std::to_string(i % 9 + 1).c_str());
    report.AlmaceneItem(1, 1, ("Articulo " + std::to_string(i + 1) + " de la factura").c_str());
    report.AlmaceneItem(1, 2, "1234.56");
  }
  report.NuevoRegistro();
  report.InstaleEventos();
  report.DetalleActual = report.SigBandaDetalle(-1);
}

void BM_PreviewFirstPage(benchmark::State& state) {
  TQRep report;
  BuildInvoice(report, state.range(0));
  // A window of 1000 pixels across an A4 page.
  constexpr double kPixelsPerMM = 1000 / 210.0;
  cairo_surface_t* screen =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, static_cast<int>(297 * kPixelsPerMM));
  for (auto _ : state) {
    PreviewSession session(report, {});
    std::mutex mutex;
    std::condition_variable woken;
    const auto start = std::chrono::steady_clock::now();
    session.Start([&] {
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
    session.Cancel();
    session.Finish();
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
