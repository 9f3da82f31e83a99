// The record store when memory runs out, in a child process whose address
// space is capped: the value that does not fit ends with std::bad_alloc, the
// store's size and records are as they were (a record the value committed
// stays committed), every record reads back, and values fit again once
// memory is there.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ReportFixture.h"

namespace kolvex::testing {
namespace {

std::size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  _exit(1);
}

// Fills a store until the cap stops it; exits 0 when every check holds.
[[noreturn]] void FillUntilMemoryRunsOut(std::size_t headroom, bool manyBlocks) {
  TQRep report;
  report.InicieDatos();
  AddBand(report, rbDetail, "D", 1);
  const std::string value(1000, 'v');
  rlimit old{};
  getrlimit(RLIMIT_AS, &old);
  rlimit capped = old;
  capped.rlim_cur = AddressSpaceInUse() + headroom;
  Require(setrlimit(RLIMIT_AS, &capped) == 0, "setrlimit failed");
  int32_t capacity = 0, committed = 0, pending = 0;
  std::size_t stored = 0;
  try {
    for (;; ++stored) {
      capacity = report.Capacidad;
      committed = report.Longitud;
      pending = report.LongRegistro;
      report.AlmaceneItem(0, 0, value.c_str());  // commits the record before it
    }
  } catch (const std::bad_alloc&) {
  }
  setrlimit(RLIMIT_AS, &old);

  Require(stored > 100, "memory ran out too early to test anything");
  Require(manyBlocks ? report.Datos.Count() > 2 : report.Datos.Count() == 1,
          "not the kind of growth this case is about");
  Require(report.Capacidad == capacity && report.Datos.Size() == capacity, "the size changed");
  Require(report.Longitud == committed + pending + 2, "the record before was not committed");
  Require(report.LongRegistro == 0, "something of the refused value was stored");

  report.AlmaceneItem(0, 0, "after");
  report.NuevoRegistro();
  std::array<std::size_t, 256> counts{};
  report.RevobineDatos();
  report.CuenteRegistrosPendientes(counts);
  Require(counts[0] == stored + 1, "a record was lost");
  const uint8_t* last = report.Datos.At(report.Longitud - 10);
  Require(
      std::string(reinterpret_cast<const char*>(last), 10) == std::string("\0\1\0\0\5after", 10),
      "the value after did not go in whole");
  _exit(0);
}

struct MemoryCase {
  const char* name;
  std::size_t headroom;
  bool manyBlocks;
};

class RecordStoreMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(RecordStoreMemory, RunningOutRefusesTheValueAndKeepsTheStore) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FillUntilMemoryRunsOut(GetParam().headroom, GetParam().manyBlocks),
              ::testing::ExitedWithCode(0), "");
}

// The one block grown in place, and new blocks after the first megabyte.
INSTANTIATE_TEST_SUITE_P(Cases, RecordStoreMemory,
                         ::testing::Values(MemoryCase{"OneBlock", 640 << 10, false},
                                           MemoryCase{"ManyBlocks", 48 << 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kolvex::testing
