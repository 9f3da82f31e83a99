// What reading the printer list again costs a call (SetPrinter, PrintRep and
// PreviewRep do at each call), beside the list kept in the engine: a private
// CUPS server with a till's few queues on loopback. Needs root, cups and
// cups-pdf, as the print tests do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CupsFixture.h"
#include "engine/QRPrinter.h"
#include "engine/SystemServices.h"
#include "platform/Printers.h"

namespace kolvex {
namespace {

using testing::PrivateCupsServer;
using testing::ScopedEnvironment;

// One server for the process; the environment points libcups at it before
// its first call.
struct Server {
  PrivateCupsServer cups;
  ScopedEnvironment environment;
  std::string error;
  Server() {
    error = testing::CupsServerUnavailable();
    if (error.empty()) error = cups.Start({"Caja", "Cocina", "Oficina", "Almacen", "+Barra"});
    if (error.empty()) cups.Use(environment);
  }
};
Server& TheServer() {
  static Server server;
  return server;
}

// A connection and a listing, as each reading makes.
void BM_ListPrintersFromTheServer(benchmark::State& state) {
  if (!TheServer().error.empty()) return state.SkipWithError(TheServer().error.c_str());
  for (auto _ : state) {
    const PrinterList list = ListSystemPrinters();
    if (list.Names.size() != 5) return state.SkipWithError(list.Failure.c_str());
    benchmark::DoNotOptimize(list.Names.data());
  }
}
BENCHMARK(BM_ListPrintersFromTheServer)->Unit(benchmark::kMillisecond);

// The engine's list read again (Refresh: a listing and the merge)...
void BM_RefreshTheEngineList(benchmark::State& state) {
  if (!TheServer().error.empty()) return state.SkipWithError(TheServer().error.c_str());
  SystemServices services = System();
  services.ListPrinters = ListSystemPrinters;
  InstallSystemServices(services);
  for (auto _ : state) {
    TQRPrinter::Instance().Refresh();
    benchmark::DoNotOptimize(TQRPrinter::Instance().Printers().data());
  }
}
BENCHMARK(BM_RefreshTheEngineList)->Unit(benchmark::kMillisecond);

// ...and kept, as PrinterName and the other calls read it.
void BM_KeptEngineList(benchmark::State& state) {
  if (!TheServer().error.empty()) return state.SkipWithError(TheServer().error.c_str());
  SystemServices services = System();
  services.ListPrinters = ListSystemPrinters;
  InstallSystemServices(services);
  for (auto _ : state) benchmark::DoNotOptimize(TQRPrinter::Instance().Printers().data());
}
BENCHMARK(BM_KeptEngineList);

}  // namespace
}  // namespace kolvex

BENCHMARK_MAIN();
