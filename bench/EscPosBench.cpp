// The roll receipt of the examples with 30 lines, to its ESC/POS stream at
// 203 dpi and 576 dots: drawn by cairo, thresholded, banded. Counters: the
// stream's bytes, the bytes of the same raster sent without blank-row feeds
// (every row as raster, full width, in the same bands), and their ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Layout.h"
#include "model/RepDef.h"
#include "parser/RepParser.h"
#include "platform/posix/CairoDotRaster.h"
#include "platform/posix/PangoTextMetrics.h"
#include "render/EscPosExport.h"
#include "render/EscPosWriter.h"

namespace kolvex {
namespace {

struct Receipt {
  TQRep report;
  PangoTextMetrics metrics;
  std::vector<Page> pages;
  DocumentTotals totals;

  explicit Receipt(int lines) {
    report.InicieDatos();
    LeaDefinicion(report, std::string(KOLVEX_SOURCE_DIR) + "/examples/ticket_rollo.def");
    report.Thermal = {ThermalUse::Always, 203, 576};
    report.InstaleEventos();
    LayOut();
    const int line = report.IndiceBanda("LINEA"), totalsBand = report.IndiceBanda("TOTALES"),
              qr = report.IndiceBanda("FACTURA");
    for (int i = 1; i <= lines; ++i) {
      report.AlmaceneItem(line, 0, ("Articulo de prueba " + std::to_string(i)).c_str());
      report.AlmaceneItem(line, 1, (std::to_string(i) + ".95").c_str());
      report.NuevoRegistro();
    }
    report.AlmaceneItem(totalsBand, 0, "TOTAL  494.50");
    report.AlmaceneItem(qr, 0, "https://example.org/ticket?n=T-2026-000123&importe=494.50");
    report.NuevoRegistro();
  }
  void LayOut() {
    report.NuevoRegistro();
    report.DetalleActual = report.SigBandaDetalle(-1);
    pages.clear();
    totals =
        LayOutReport(report, metrics, [this](Page&& page) { pages.push_back(std::move(page)); });
  }
  ~Receipt() { report.LibereDatos(); }
};

// What the same raster costs without feeds: every row sent, at full width.
double BytesWithoutFeeds(const std::vector<Page>& pages, const ThermalHead& head) {
  double bytes = 0;
  for (const Page& page : pages) {
    const int rows = ThermalRows(page, head.Dpi);
    const int bands = (rows + kEscPosBandRows - 1) / kEscPosBandRows;
    bytes += 2 + 4 + bands * 8.0 + static_cast<double>(rows) * ((head.Dots + 7) / 8) + 4;
  }
  return bytes;
}

void Report(benchmark::State& state, const Receipt& receipt, const ThermalHead& head,
            std::size_t streamBytes) {
  const double without = BytesWithoutFeeds(receipt.pages, head);
  state.counters["stream_bytes"] = static_cast<double>(streamBytes);
  state.counters["no_feed_bytes"] = without;
  state.counters["ratio"] = static_cast<double>(streamBytes) / without;
}

// Laid-out pages to the stream: what a print or an export adds to the layout.
// The laid-out receipt drawn on the head's dots and encoded; the stream's size.
std::size_t StreamSize(Receipt& receipt, const ThermalHead& head) {
  CairoDotRaster raster(receipt.metrics, receipt.totals, head.Dpi);
  bool cut = false;
  const std::string stream = EscPosStream(PageList(receipt.pages), head, raster, cut);
  benchmark::DoNotOptimize(stream.data());
  return stream.size();
}

void BM_ReceiptPagesToEscPos(benchmark::State& state) {
  Receipt receipt(static_cast<int>(state.range(0)));
  receipt.LayOut();
  const ThermalHead head = ThermalHeadOf(receipt.report);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = StreamSize(receipt, head);
  Report(state, receipt, head, bytes);
}
BENCHMARK(BM_ReceiptPagesToEscPos)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// The run and the layout included, as ExportRep(path, "escpos") does them.
void BM_ReceiptRunToEscPos(benchmark::State& state) {
  Receipt receipt(static_cast<int>(state.range(0)));
  const ThermalHead head = ThermalHeadOf(receipt.report);
  std::size_t bytes = 0;
  for (auto _ : state) {
    receipt.LayOut();
    bytes = StreamSize(receipt, head);
  }
  Report(state, receipt, head, bytes);
}
BENCHMARK(BM_ReceiptRunToEscPos)->Arg(30)->Unit(benchmark::kMillisecond);

// The encoder alone, on rows already drawn.
void BM_EscPosWriterOnly(benchmark::State& state) {
  Receipt receipt(30);
  receipt.LayOut();
  const ThermalHead head = ThermalHeadOf(receipt.report);
  const int rowBytes = (head.Dots + 7) / 8, rows = ThermalRows(receipt.pages[0], head.Dpi);
  std::vector<uint8_t> dots(static_cast<std::size_t>(rows) * rowBytes);
  CairoDotRaster raster(receipt.metrics, receipt.totals, head.Dpi);
  for (int top = 0; top < rows; top += raster.StripRows())
    raster.DrawRows(receipt.pages[0], head, top, std::min(raster.StripRows(), rows - top),
                    dots.data() + static_cast<std::size_t>(top) * rowBytes, rowBytes);
  std::string out;
  for (auto _ : state) {
    out.clear();
    EscPosWriter writer(out, head);
    writer.BeginPage();
    writer.AddRows(dots.data(), rows);
    writer.EndPage();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, receipt, head, out.size());
}
BENCHMARK(BM_EscPosWriterOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kolvex

BENCHMARK_MAIN();
