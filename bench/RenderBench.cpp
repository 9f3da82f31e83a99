// An invoice of N lines (a lot under every tenth) rendered to PDF through
// the exports, as a host does it, also in strict mode. Peak memory is
// reported as a counter: run one benchmark per process to compare it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "InvoiceData.h"
#include "kolvex.h"

namespace {

void InvoiceToPdf(benchmark::State& state, bool strict) {
  const std::string def = kolvex::bench::InvoiceDefinition();
  const std::string out = "/tmp/kolvex-bench-" + std::to_string(getpid()) + ".pdf";
  SetStrict(strict ? 1 : 0);
  InitReport(def.c_str(), nullptr);
  kolvex::bench::FillInvoice(state.range(0));
  int pages = 0;
  for (auto _ : state) pages = ExportRep(out.c_str(), "pdf");
  if (pages < 0) state.SkipWithError("the invoice was not written");
  unlink(out.c_str());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["pages"] = pages;
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetItemsProcessed(state.iterations() * state.range(0));
  NewRep();
  SetStrict(0);
}

void BM_InvoiceToPdf(benchmark::State& state) { InvoiceToPdf(state, false); }
BENCHMARK(BM_InvoiceToPdf)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Strict mode: the pages are spooled and written once the run has ended
// without a warning, where the PDF otherwise streams them as they are made.
void BM_InvoiceToPdfStrict(benchmark::State& state) { InvoiceToPdf(state, true); }
BENCHMARK(BM_InvoiceToPdfStrict)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
