// An invoice of N lines (a lot under every tenth) rendered to PDF through
// the exports, as a host does it. Peak memory is reported as a counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "InvoiceData.h"
#include "kolvex.h"

namespace {

void BM_InvoiceToPdf(benchmark::State& state) {
  const std::string def = kolvex::bench::InvoiceDefinition();
  const std::string out = "/tmp/kolvex-bench-" + std::to_string(getpid()) + ".pdf";
  InitReport(def.c_str(), nullptr);
  kolvex::bench::FillInvoice(state.range(0));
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
