// An invoice of N lines (a lot under every tenth) rendered to PDF through
// the exports, as a host does it. Peak memory is reported as a counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "kolvex.h"

namespace {

void FillInvoice(int64_t lines) {
  const int header = FindBand("CABECERA"), line = FindBand("LINEA"), lot = FindBand("LOTE");
  const int totals = FindBand("TOTALES");
  AgrItem(header, 0, "Comercial Ejemplo S.A.");
  AgrItem(header, 1, "Cliente: Distribuciones del Norte");
  std::string code, description;
  for (int64_t i = 1; i <= lines; ++i) {
    code = "A" + std::to_string(100000 + i);
    description = "Articulo de prueba numero " + std::to_string(i);
    AgrItem(line, 0, code.c_str());
    AgrItem(line, 1, description.c_str());
    AgrItem(line, 2, "3");
    AgrItem(line, 3, "12.50");
    AgrItem(line, 4, "37.50");
    if (i % 10 == 0) AgrItem(lot, 0, "Lote L-2026-12");
  }
  AgrItem(totals, 0, "TOTAL 123,456.00");
}

void BM_InvoiceToPdf(benchmark::State& state) {
  const std::string def = std::string(KOLVEX_SOURCE_DIR) + "/bench/fixtures/invoice.def";
  const std::string out = "/tmp/kolvex-bench-" + std::to_string(getpid()) + ".pdf";
  InitReport(def.c_str(), nullptr);
  FillInvoice(state.range(0));
  int pages = 0;
  for (auto _ : state) pages = ExportRep(out.c_str(), "pdf");
  unlink(out.c_str());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["pages"] = pages;
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  NewRep();
}
BENCHMARK(BM_InvoiceToPdf)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
