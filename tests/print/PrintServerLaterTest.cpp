// A till that starts before its print server: the first print fails and
// says why, the next one once the server is up prints, and a queue added
// later is found. In a process of its own, started afresh, as the library
// keeps what it learnt of the printers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "CupsFixture.h"
#include "LibraryLoader.h"

namespace kolvex::testing {
namespace {

namespace fs = std::filesystem;
using kolvex_host::Kolvex;

// Prints three times through one loaded library: before any CUPS server is started, after one
// starts on the port chosen earlier, and on a queue added while it runs. Checks append what went
// wrong to one string, so a failed check does not hide later ones, while failed setup returns at
// once. The test runs all this in a child process, which exits with 0 only if that string is
// empty. Messages the library hands to Keep gather in g_shown.
std::vector<std::string> g_shown;
void KOLVEX_API Keep(const char* text) { g_shown.emplace_back(text); }

// What went wrong, or empty.
std::string PrintBeforeAndAfterTheServer() {
  char pattern[] = "/tmp/kolvex-later-XXXXXX";
  if (!::mkdtemp(pattern)) return "mkdtemp failed";
  const std::string dir = pattern, home = dir + "/home", definition = dir + "/report.def";
  fs::create_directories(home + "/.cups");
  // Chosen before the server exists, so that CUPS_SERVER can name it now and cups.Start can take
  // the same port later.
  const int port = FreeLoopbackPort();
  const std::string server = "127.0.0.1:" + std::to_string(port);
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  // The unnamed stream closes at the end of this statement, so the definition is on disk before
  // InitReport is given its path.
  std::ofstream(definition) << "MEDIDA MILIMETROS\nPAPEL A4\nTERMICA NO\n"
                               "BANDA LINEA DETALLE\n  ALTO 10\n"
                               "  CAMPO TEXTO MARGEN 0 0 ANCHO 60 ALTO 8\n";
  Kolvex lib(KOLVEX_LIBRARY);
  lib.SetMessageHandler(Keep);
  std::string failure;
  const auto print = [&](const char* title) {
    // Drops the messages of earlier prints, so a check after this one sees only its own.
    g_shown.clear();
    lib.InitReport(definition.c_str(), title);
    lib.AgrItem(lib.FindBand("LINEA"), 0, "Uno");
    lib.PrintRep();
  };

  print("KvxAntesDelServidor");
  const std::string down =
      "ERROR: No hay impresora definida. No se puede conectar con el servidor de impresion " +
      server;
  // rfind from position 0 is a prefix test: the error may go on after the server's name.
  if (lib.Error().rfind(down, 0) != 0) failure += "before the server: \"" + lib.Error() + "\"; ";

  // A listener for each queue shows which one a job reached.
  RawPrinterListener first, later;
  PrivateCupsServer cups;
  if (const std::string error = cups.Start({"KolvexRaw=" + first.DeviceUri()}, port);
      !error.empty())
    return failure + error;
  print("KvxConElServidor");
  if (!g_shown.empty()) failure += "once it is up: \"" + g_shown.front() + "\"; ";
  if (first.WaitForJobs("KvxConElServidor").empty()) failure += "no job once it is up; ";

  if (!cups.Admin("-p KolvexLater -E -v " + later.DeviceUri() + " -m raw"))
    return failure + "lpadmin failed";
  lib.SetPrinter("KolvexLater");
  if (!lib.Error().empty()) failure += "SetPrinter: \"" + lib.Error() + "\"; ";
  if (lib.Warnings().find("Ninguna impresora") != std::string::npos)
    failure += "SetPrinter warned: \"" + lib.Warnings() + "\"; ";
  print("KvxColaNueva");
  if (!g_shown.empty()) failure += "on the new queue: \"" + g_shown.front() + "\"; ";
  if (later.WaitForJobs("KvxColaNueva").empty()) failure += "no job on the new queue; ";
  cups.Stop();
  fs::remove_all(dir);
  return failure;
}

TEST(PrintServerLater, TheNextPrintOnceItIsUpPrintsAndAQueueAddedLaterIsFound) {
  if (const std::string why = CupsServerUnavailable(); !why.empty()) GTEST_SKIP() << why;
  // The threadsafe style runs the test binary again for the child instead of only forking.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string failure = PrintBeforeAndAfterTheServer();
        std::fputs(failure.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(failure.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kolvex::testing
