// Storing values and feeding them back during a run: no allocation per value
// or per record once the block has grown.
#include <benchmark/benchmark.h>

#include "engine/ReportRun.h"
#include "kolvex.h"
#include "model/RepDef.h"

namespace kolvex {
namespace {

constexpr int kFields = 4;

void BuildReport(TQRep& report) {
  report.InicieDatos();
  auto& detail = report.Create<TQRBand>(rbDetail);
  for (int i = 0; i < kFields; ++i) report.Create<TQRLabel>().SetParent(&detail);
  report.InstaleEventos();
}

void Fill(TQRep& report, int64_t values) {
  for (int64_t i = 0; i < values; ++i)
    report.AlmaceneItem(0, static_cast<int32_t>(i % kFields), "12345678");
  report.NuevoRegistro();
}

// Documents of 1,000,000 values, cleared between documents as NewRep does.
void BM_AlmaceneItem(benchmark::State& state) {
  TQRep report;
  BuildReport(report);
  const int64_t n = state.range(0);
  for (auto _ : state) {
    report.LimpieDatos();
    Fill(report, n);
    benchmark::DoNotOptimize(report.Longitud);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AlmaceneItem)->Arg(1'000'000);

// The same through the exported function, as a host calls it.
void BM_AgrItemExport(benchmark::State& state) {
  InitReport((std::string(KOLVEX_SOURCE_DIR) + "/bench/fixtures/detail4.def").c_str(), nullptr);
  const int64_t n = state.range(0);
  for (auto _ : state) {
    NewRep();
    for (int64_t i = 0; i < n; ++i) AgrItem(0, static_cast<int32_t>(i % kFields), "12345678");
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AgrItemExport)->Arg(1'000'000);

class CountingSink : public BandSink {
 public:
  void PrintBand(TQRBand& band, const RunState&) override {
    printed += static_cast<int64_t>(band.Controls().size());
  }
  int64_t printed = 0;
};

// A whole run over the store: every entry read back into its field.
void BM_RunFeedsEntries(benchmark::State& state) {
  TQRep report;
  BuildReport(report);
  const int64_t n = state.range(0);
  Fill(report, n);
  for (auto _ : state) {
    report.DetalleActual = report.SigBandaDetalle(-1);
    CountingSink sink;
    RunReport(report, sink);
    benchmark::DoNotOptimize(sink.printed);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RunFeedsEntries)->Arg(1'000'000);

}  // namespace
}  // namespace kolvex

BENCHMARK_MAIN();
