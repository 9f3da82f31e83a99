// Peak memory and time of opening a saved report and taking every page, as
// the preview's "open saved report" does: into a PageSpool, which moves to a
// scratch file past 16 MiB. With --drop each page is dropped once counted, so
// only the reader's own share shows.
//
//   kolvex_saved_report_load FILE [--drop]
//
// Prints one line: "pages=P items=I ms=T peak_kib=M", M the peak memory of
// the whole process (VmHWM). A measurement, not a test.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/KolvexError.h"
#include "engine/PageSpool.h"
#include "engine/SavedReport.h"
#include "engine/SystemServices.h"
#include "platform/ScratchFile.h"

namespace {

long PeakKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (argc == 3 && std::string(argv[2]) != "--drop") || argc > 3) {
    std::fprintf(stderr, "usage: %s FILE [--drop]\n", argv[0]);
    return 2;
  }
  const bool drop = argc == 3;
  // The system's scratch file, as the library wires it: without it the spool
  // would keep every page in memory.
  kolvex::SystemServices services;
  services.OpenScratchFile = kolvex::OpenScratchFile;
  kolvex::InstallSystemServices(services);
  const auto start = std::chrono::steady_clock::now();
  std::size_t pages = 0, items = 0;
  kolvex::PageSpool spool;
  try {
    kolvex::LoadReport(argv[1], [&](kolvex::Page&& page) {
      ++pages;
      items += page.Items.size();
      if (!drop) spool.Append(page);
    });
  } catch (const kolvex::KolvexError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
  std::printf("pages=%zu items=%zu ms=%.1f peak_kib=%ld\n", pages, items, ms.count(), PeakKib());
  return 0;
}
