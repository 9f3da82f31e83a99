// A print server that takes the connection and never answers (cupsd stopped
// with SIGSTOP, or a port that only listens) costs each call a bounded wait
// and a LastError that names the server. Each case runs in a process of its
// own, as the library and libcups keep what they learnt of the server.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CupsFixture.h"
#include "LibraryLoader.h"

namespace kolvex::testing {
namespace {

namespace fs = std::filesystem;
using kolvex_host::Kolvex;

// The longest a call may wait for a server that does not answer (docs/decisions.md),
// with wide slack: this is a hang check, not a speed measure.
constexpr double kBoundSeconds = 3.0;
constexpr double kAllowedSeconds = 2 * kBoundSeconds;

enum class Call { PrintRep, SetPrinter, PrinterName };
const char* NameOf(Call call) {
  switch (call) {
    case Call::PrintRep:
      return "PrintRep";
    case Call::SetPrinter:
      return "SetPrinter";
    case Call::PrinterName:
      return "PrinterName";
  }
  return "";
}

struct Outcome {
  double seconds = -1;
  std::string error;  // LastError after the call
};

// The child's side: a fresh process (this binary again, KOLVEX_TIMED_CALL
// set) loads the library, makes a report, lists the printers first when
// asked, stops cupsd when given its pid, and times the call. It prints the
// seconds and LastError, and ends before the tests would start.
constexpr const char* kChildVariable = "KOLVEX_TIMED_CALL";

[[noreturn]] void RunTimedCall(const char* request) {
  ::alarm(60);
  int call = 0, listFirst = 0, freezePid = 0;
  std::sscanf(request, "%d %d %d", &call, &listFirst, &freezePid);
  Kolvex lib(KOLVEX_LIBRARY);
  lib.SetMessageHandler([](const char*) {});
  char pattern[] = "/tmp/kolvex-wait-XXXXXX";
  const std::string dir = ::mkdtemp(pattern) ? pattern : "/tmp";
  const std::string definition = dir + "/report.def";
  std::ofstream(definition) << "MEDIDA MILIMETROS\nPAPEL A4\nBANDA LINEA DETALLE\n  ALTO 10\n"
                               "  CAMPO TEXTO MARGEN 0 0 ANCHO 60 ALTO 8\n";
  lib.InitReport(definition.c_str(), "Espera");
  lib.AgrItem(lib.FindBand("LINEA"), 0, "Uno");
  if (listFirst) lib.SetPrinter("KolvexA");
  if (freezePid > 0) ::kill(freezePid, SIGSTOP);
  const auto start = std::chrono::steady_clock::now();
  char name[256];
  switch (static_cast<Call>(call)) {
    case Call::PrintRep:
      lib.PrintRep();
      break;
    case Call::SetPrinter:
      lib.SetPrinter("KolvexB");
      break;
    case Call::PrinterName:
      lib.PrinterName(0, name, sizeof name);
      break;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%f\n%s", took.count(), lib.Error().c_str());
  std::fflush(stdout);
  fs::remove_all(dir);
  std::_Exit(0);
}

[[maybe_unused]] const bool g_child = [] {
  if (const char* request = std::getenv(kChildVariable)) RunTimedCall(request);
  return false;
}();

// The call in a process of its own on that server; freezePid: cupsd's, to
// stop once the report is made.
Outcome TimedInChild(const std::string& server, Call call, bool listFirst, int freezePid = 0) {
  const std::string request = std::to_string(static_cast<int>(call)) + " " +
                              (listFirst ? "1" : "0") + " " + std::to_string(freezePid);
  const std::string command =
      std::string(kChildVariable) + "=" + Quoted(request) + " CUPS_SERVER=" + Quoted(server) +
      " DISPLAY= WAYLAND_DISPLAY= " + Quoted(fs::read_symlink("/proc/self/exe").string());
  std::string report;
  if (FILE* child = ::popen(command.c_str(), "r")) {
    char buffer[1024];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, child)) > 0;)
      report.append(buffer, n);
    ::pclose(child);
  }
  Outcome outcome;
  const std::size_t newline = report.find('\n');
  if (newline == std::string::npos) return outcome;
  outcome.seconds = std::stod(report.substr(0, newline));
  outcome.error = report.substr(newline + 1);
  return outcome;
}

void ExpectBoundedAndNamed(const Outcome& outcome, const std::string& server) {
  EXPECT_GE(outcome.seconds, 0) << "the child gave no report";
  EXPECT_LT(outcome.seconds, kAllowedSeconds);
  EXPECT_NE(outcome.error.find("servidor de impresion " + server + " no responde"),
            std::string::npos)
      << outcome.error;
}

class FrozenPrintServer : public CupsServerTest {
 protected:
  std::vector<std::string> Queues() const override { return {"KolvexA", "KolvexB"}; }
  void TearDown() override {
    Cups().Thaw();
    CupsServerTest::TearDown();
  }
};

TEST_F(FrozenPrintServer, EveryCallGivesUpWithinTheBoundAndNamesTheServer) {
  struct Case {
    Call call;
    bool listFirst;  // the printers were listed while the server still answered
  };
  const Case cases[] = {
      {Call::PrintRep, true},    {Call::PrintRep, false},    {Call::SetPrinter, true},
      {Call::SetPrinter, false}, {Call::PrinterName, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.call)) + (c.listFirst ? " after a listing" : ""));
    const Outcome outcome = TimedInChild(server_, c.call, c.listFirst, Cups().Pid());
    ASSERT_TRUE(Cups().Thaw());
    ExpectBoundedAndNamed(outcome, server_);
  }
}

TEST(SilentPrintServer, EveryCallGivesUpWithinTheBoundAndNamesTheServer) {
  for (Call call : {Call::PrintRep, Call::SetPrinter, Call::PrinterName}) {
    SCOPED_TRACE(NameOf(call));
    // Its backlog keeps every connection it never accepted: one each.
    SilentListener listener;
    ASSERT_NE(listener.Port(), 0);
    const std::string server = "127.0.0.1:" + std::to_string(listener.Port());
    ExpectBoundedAndNamed(TimedInChild(server, call, false), server);
  }
}

}  // namespace
}  // namespace kolvex::testing
