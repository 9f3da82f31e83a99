// The PDF writer of the Windows build, on this machine's fonts: an invoice
// of N lines, laid out once and kept as a saved report, written to PDF.
// Peak memory is reported as a counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "FontFilePdfPlatform.h"
#include "InvoiceData.h"
#include "engine/SavedReport.h"
#include "kolvex.h"
#include "render/PdfDocument.h"

namespace {

void BM_PortablePdfWriter(benchmark::State& state) {
  const std::string def = kolvex::bench::InvoiceDefinition();
  const std::string base = "/tmp/kolvex-bench-" + std::to_string(getpid());
  InitReport(def.c_str(), nullptr);
  kolvex::bench::FillInvoice(state.range(0));
  ExportRep((base + ".kvx").c_str(), "kvx");
  NewRep();
  const kolvex::SavedDocument document = kolvex::LoadReport(base + ".kvx");
  unlink((base + ".kvx").c_str());
  kolvex::testing::FilePlatform platform;
  int pages = 0;
  for (auto _ : state)
    pages = kolvex::WritePdfDocument(kolvex::PageList(document.Pages), document.Totals, platform,
                                     base + ".pdf", "");
  unlink((base + ".pdf").c_str());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["pages"] = pages;
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PortablePdfWriter)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
