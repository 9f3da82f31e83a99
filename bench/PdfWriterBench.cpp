// The PDF writer of the Windows build, on this machine's fonts: an invoice
// of N lines, laid out once and kept as a saved report, written to PDF.
// Peak memory is reported as a counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "FontFilePdfPlatform.h"
#include "engine/SavedReport.h"
#include "kolvex.h"
#include "render/PdfDocument.h"

namespace {

void FillInvoice(int64_t lines) {
  const int header = FindBand("CABECERA"), line = FindBand("LINEA"), lot = FindBand("LOTE");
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
  AgrItem(FindBand("TOTALES"), 0, "TOTAL 123,456.00");
}

void BM_PortablePdfWriter(benchmark::State& state) {
  const std::string def = std::string(KOLVEX_SOURCE_DIR) + "/bench/fixtures/invoice.def";
  const std::string base = "/tmp/kolvex-bench-" + std::to_string(getpid());
  InitReport(def.c_str(), nullptr);
  FillInvoice(state.range(0));
  ExportRep((base + ".kvx").c_str(), "kvx");
  NewRep();
  const kolvex::SavedDocument document = kolvex::LoadReport(base + ".kvx");
  unlink((base + ".kvx").c_str());
  kolvex::testing::FilePlatform platform;
  int pages = 0;
  for (auto _ : state)
    pages = kolvex::WritePdfDocument(document.Pages, document.Totals, platform, base + ".pdf", "");
  unlink((base + ".pdf").c_str());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["pages"] = pages;
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PortablePdfWriter)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
