// Laying out a long document with a fixed-pitch metrics: the cost of the
// layout itself, without any real font machinery.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "engine/Layout.h"
#include "model/RepDef.h"

namespace kolvex {
namespace {

class FixedPitchMetrics : public TextMetrics {
 public:
  FontMetrics Metrics(const PageFont&) override { return {4, 1, 5}; }
  double Width(const PageFont&, std::string_view utf8) override {
    return 2.0 * static_cast<double>(utf8.size());
  }
};

TQRLabel& AddLabel(TQRep& report, TQRBand& band, double left, double width) {
  auto& label = report.Create<TQRLabel>();
  label.SetParent(&band);
  label.Size = TQRSize{left, 0, width, 5};
  return label;
}

// A receipt-like listing: page header with the page number, detail of
// quantity, description and amount (right-aligned), footer with the count.
void BuildReport(TQRep& report, int64_t records) {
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
  for (int64_t i = 0; i < records; ++i) {
    report.AlmaceneItem(1, 0, std::to_string(i % 9 + 1).c_str());
    report.AlmaceneItem(1, 1, "Articulo de prueba con un nombre largo");
    report.AlmaceneItem(1, 2, "1234.56");
  }
  report.NuevoRegistro();
  report.InstaleEventos();
  report.DetalleActual = report.SigBandaDetalle(-1);
}

void BM_LayOutDetailLines(benchmark::State& state) {
  TQRep report;
  BuildReport(report, state.range(0));
  FixedPitchMetrics metrics;
  for (auto _ : state) {
    std::size_t items = 0;
    LayOutReport(report, metrics, [&items](Page&& page) { items += page.Items.size(); });
    benchmark::DoNotOptimize(items);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayOutDetailLines)->Arg(10'000)->Unit(benchmark::kMillisecond);

// One stretching field holding the longest value the store takes.
void BM_LayOutLongestValue(benchmark::State& state) {
  TQRep report;
  report.InicieDatos();
  auto& detail = report.Create<TQRBand>(rbDetail);
  auto& label = AddLabel(report, detail, 0, 60);
  label.AutoStretch = true;
  std::string value;
  while (value.size() < 65535) value += "palabra ";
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
