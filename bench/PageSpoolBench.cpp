// What the pages of a preview cost: the invoice of bench/fixtures/invoice.def
// laid out with the export backend's metrics, no window. One measurement a
// run, since peak memory only grows within a process:
//   kolvex_bench_PageSpoolBench bytes LINES     bytes per page, held whole and compact
//   kolvex_bench_PageSpoolBench preview LINES   a preview document generated to its end
//   kolvex_bench_PageSpoolBench held LINES      the same pages held whole, as shared pages
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "InvoiceData.h"
#include "engine/CompactPageCodec.h"
#include "engine/Layout.h"
#include "engine/PreviewDocument.h"
#include "lib/RepMain.h"
#include "lib/SystemWiring.h"
#include "model/RepDef.h"
#include "platform/ExportBackend.h"

namespace kolvex {
namespace {

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double HeapMiB() { return static_cast<double>(mallinfo2().uordblks) / (1 << 20); }

// The backend's metrics, for a document that makes its own on its thread.
class BackendMetrics final : public TextMetrics {
 public:
  BackendMetrics() : backend_(NewExportBackend()) {}
  FontMetrics Metrics(const PageFont& font) override { return backend_->Metrics().Metrics(font); }
  double Width(const PageFont& font, std::string_view utf8) override {
    return backend_->Metrics().Width(font, utf8);
  }
  PageRect Ink(const PageFont& font, std::string_view utf8) override {
    return backend_->Metrics().Ink(font, utf8);
  }

 private:
  std::unique_ptr<ExportBackend> backend_;
};

void Fill(long lines) {
  const std::string def = bench::InvoiceDefinition();
  InitReport(def.c_str(), nullptr);
  bench::FillInvoice(lines);
}

int Bytes(long lines) {
  Fill(lines);
  BackendMetrics metrics;
  std::vector<std::shared_ptr<const Page>> held;
  const double before = HeapMiB();
  LayOutReport(*ReporteActual(), metrics,
               [&held](Page&& page) { held.push_back(std::make_shared<const Page>(page)); });
  const double heldMiB = HeapMiB() - before;
  CompactPageCodec codec;
  ByteWriter out;
  for (const auto& page : held) codec.Encode(*page, out);
  const double pages = static_cast<double>(held.size());
  std::printf(
      "%ld lines, %zu pages: held whole %.1f KiB a page; compact %.2f KiB a page "
      "(%zu numbers in the table)\n",
      lines, held.size(), heldMiB * 1024 / pages,
      static_cast<double>(out.Bytes().size()) / 1024 / pages, codec.NumberCount());
  return 0;
}

int Preview(long lines, bool whole) {
  Fill(lines);
  const double store = PeakMiB();
  const auto start = std::chrono::steady_clock::now();
  std::size_t pages = 0;
  PageSpool::Usage usage;
  if (whole) {
    BackendMetrics metrics;
    std::vector<std::shared_ptr<const Page>> held;
    LayOutReport(*ReporteActual(), metrics,
                 [&held](Page&& page) { held.push_back(std::make_shared<const Page>(page)); });
    pages = held.size();
  } else {
    PreviewDocument document(*ReporteActual(), {},
                             [] { return std::make_unique<BackendMetrics>(); });
    document.Generate(nullptr);
    document.Finish();
    if (document.TakeFailure()) {
      std::printf("the run failed\n");
      return 1;
    }
    pages = static_cast<std::size_t>(document.Current().Pages);
    // The last page, decoded, as a window would show it.
    if (!document.PageAt(static_cast<int>(pages) - 1)) return 1;
    const auto source = document.Pages();
    usage = static_cast<const PageSpool&>(*source).Measure();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "%ld lines, %zu pages, %s: %.2f s; peak %.1f MiB, of which %.1f MiB before the "
      "run (record store and library)",
      lines, pages, whole ? "held whole" : "preview document", seconds, PeakMiB(), store);
  if (!whole) {
    std::printf("; spool %.1f MiB encoded, %.2f MiB in memory, %s", usage.EncodedBytes / 1048576.0,
                usage.MemoryBytes / 1048576.0,
                usage.InScratchFile ? "the rest in a scratch file" : "all in memory");
  }
  std::printf("\n");
  return 0;
}

}  // namespace
}  // namespace kolvex

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "bytes";
  const long lines = argc > 2 ? std::atol(argv[2]) : 100'000;
  kolvex::WireSystem();
  if (mode == "bytes") return kolvex::Bytes(lines);
  if (mode == "preview") return kolvex::Preview(lines, false);
  if (mode == "held") return kolvex::Preview(lines, true);
  std::fprintf(stderr, "usage: %s bytes|preview|held [LINES]\n", argv[0]);
  return 2;
}
