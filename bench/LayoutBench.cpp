// Laying out a long document with a fixed-pitch metrics: the cost of the
// layout itself, without any real font machinery.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "ListingReport.h"
#include "engine/Layout.h"
#include "model/RepDef.h"

namespace kolvex {
namespace {

using bench::AddLabel;

class FixedPitchMetrics : public TextMetrics {
 public:
  FontMetrics Metrics(const PageFont&) override { return {4, 1, 5}; }
  double Width(const PageFont&, std::string_view utf8) override {
    // Width counts bytes, not characters, so "abc" measures 6 and a letter that takes two bytes in
    // UTF-8 measures 4; the texts laid out here are ASCII.
    return 2.0 * static_cast<double>(utf8.size());
  }
  PageRect Ink(const PageFont& font, std::string_view utf8) override {
    return {0, -4, Width(font, utf8), 5};  // the whole cell
  }
};

// The listing is built once, outside the timed loop; each iteration lays out the whole of it and
// keeps only a count of page items, so no pages pile up in memory.
void BM_LayOutDetailLines(benchmark::State& state) {
  TQRep report;
  bench::BuildListing(report, state.range(0), [](int64_t) {
    return std::string("Articulo de prueba con un nombre largo");
  });
  FixedPitchMetrics metrics;
  for (auto _ : state) {
    std::size_t items = 0;
    LayOutReport(report, metrics, [&items](Page&& page) { items += page.Items.size(); });
    benchmark::DoNotOptimize(items);
  }
  // The rate counts detail lines, not pages or items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayOutDetailLines)->Arg(10'000)->Unit(benchmark::kMillisecond);

// One stretching field holding the longest value the store takes.
void BM_LayOutLongestValue(benchmark::State& state) {
  TQRep report;
  report.InicieDatos();
  auto& detail = report.Create<TQRBand>(rbDetail);
  // At 2 units a byte, a width of 60 takes about 30 bytes, so the value wraps into over two
  // thousand lines.
  auto& label = AddLabel(report, detail, 0, 60);
  label.AutoStretch = true;
  std::string value;
  while (value.size() < 65535) value += "palabra ";
  // The loop stops at 65536 bytes, 8192 words of 8; the cut drops just the last space.
  value.resize(65535);
  report.AlmaceneItem(0, 0, value.c_str());
  report.NuevoRegistro();
  report.InstaleEventos();
  report.DetalleActual = report.SigBandaDetalle(-1);
  FixedPitchMetrics metrics;
  for (auto _ : state) {
    int pages = 0;
    LayOutReport(report, metrics, [&pages](Page&&) { ++pages; });
    benchmark::DoNotOptimize(pages);
  }
}
BENCHMARK(BM_LayOutLongestValue)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvex

BENCHMARK_MAIN();
