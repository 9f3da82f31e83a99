#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CupsFixture.h"
#include "platform/Printers.h"
#include "platform/posix/CupsMedia.h"

namespace kolvex::testing {
namespace {

PrinterList ListOnNewThread() {
  return OnNewThread([] { return ListSystemPrinters(); });
}

// Created in an order that is not the server's, with the default in the middle.
class CupsPrinterList : public CupsServerTest {
 protected:
  std::vector<std::string> Queues() const override { return {"Oficina", "+Caja", "Almacen"}; }
};

TEST_F(CupsPrinterList, QueuesInTheServersOrderWithTheDefault) {
  const PrinterList list = ListOnNewThread();
  EXPECT_EQ(list.Failure, "");
  EXPECT_EQ(list.Names, (std::vector<std::string>{"Almacen", "Caja", "Oficina"}));
  EXPECT_EQ(list.DefaultIndex, 1);
}

TEST_F(CupsPrinterList, InstancesAndTheUsersDefault) {
  struct Case {
    std::string lpoptions;
    std::vector<std::string> names;
    int defaultIndex;
  };
  const Case cases[] = {
      {"Dest Caja/dos copies=2\n", {"Almacen", "Caja", "Caja/dos", "Oficina"}, 1},
      {"Dest Caja/dos copies=2\nDefault Caja/dos\n", {"Almacen", "Caja", "Caja/dos", "Oficina"}, 2},
      {"Default Oficina\n", {"Almacen", "Caja", "Oficina"}, 2},
  };
  for (const Case& c : cases) {
    WriteUserOptions(c.lpoptions);
    const PrinterList list = ListOnNewThread();
    EXPECT_EQ(list.Names, c.names) << c.lpoptions;
    EXPECT_EQ(list.DefaultIndex, c.defaultIndex) << c.lpoptions;
  }
}

TEST_F(CupsPrinterList, NoDefaultOnceTheDefaultQueueIsGone) {
  ASSERT_TRUE(Admin("-x Caja"));
  const PrinterList list = ListOnNewThread();
  EXPECT_EQ(list.Names, (std::vector<std::string>{"Almacen", "Oficina"}));
  EXPECT_EQ(list.DefaultIndex, -1);
}

// A server that is not there, or that takes the connection and never answers,
// gives an empty list rather than holding the host, and says so, naming the
// server: "no printer installed" would send the user looking in the wrong place.
class UnreachableCups : public ::testing::Test {
 protected:
  void PointAt(int port) {
    const std::string server = "127.0.0.1:" + std::to_string(port);
    environment_.Set("CUPS_SERVER", server.c_str());
  }
  ScopedEnvironment environment_;
};

TEST_F(UnreachableCups, ClosedPort) {
  const int port = FreeLoopbackPort();
  PointAt(port);
  const PrinterList list = ListOnNewThread();
  EXPECT_TRUE(list.Names.empty());
  EXPECT_EQ(list.DefaultIndex, -1);
  EXPECT_EQ(list.Failure, "ERROR: No se puede conectar con el servidor de impresion 127.0.0.1:" +
                              std::to_string(port));
  EXPECT_FALSE(OnNewThread([] { return ReadDefaultPrinterPaper(); }).has_value());
}

TEST_F(UnreachableCups, SilentServer) {
  SilentListener listener;
  ASSERT_NE(listener.Port(), 0);
  PointAt(listener.Port());
  const PrinterList list = ListOnNewThread();
  EXPECT_TRUE(list.Names.empty());
  EXPECT_EQ(list.Failure.rfind("ERROR: El servidor de impresion 127.0.0.1:" +
                                   std::to_string(listener.Port()) + " no responde",
                               0),
            0u)
      << list.Failure;
}

}  // namespace
}  // namespace kolvex::testing
