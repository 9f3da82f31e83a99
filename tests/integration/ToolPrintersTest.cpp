// kolvex printers and kolvex print against a private CUPS server.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "CupsFixture.h"
#include "ToolTestTools.h"
#include "kolvex.h"

namespace kolvex::tool::testing {
namespace {

class ToolWithPrinters : public ToolTest {
 protected:
  static void SetUpTestSuite() {
    if (std::string why = kolvex::testing::CupsServerUnavailable(); !why.empty()) {
      unavailable_ = why;
      return;
    }
    server_ = new kolvex::testing::PrivateCupsServer;
    unavailable_ = server_->Start({"KolvexTicket", "+KolvexFactura", "KolvexEtiquetas"});
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!unavailable_.empty()) GTEST_SKIP() << unavailable_;
    ToolTest::SetUp();
    server_->Use(environment_);  // the commands run here inherit it
  }

  static kolvex::testing::PrivateCupsServer* server_;
  static std::string unavailable_;
  kolvex::testing::ScopedEnvironment environment_;
};
kolvex::testing::PrivateCupsServer* ToolWithPrinters::server_ = nullptr;
std::string ToolWithPrinters::unavailable_;

TEST_F(ToolWithPrinters, ListsThePrintersAndMarksTheDefault) {
  const Outcome outcome = Tool({"printers"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // CUPS lists its queues by name.
  EXPECT_EQ(outcome.out, "  KolvexEtiquetas\n* KolvexFactura\n  KolvexTicket\n");
}

TEST_F(ToolWithPrinters, PrintsOnThePrinterTheMaskChooses) {
  const std::string title = "KvxTool" + std::to_string(::getpid());
  const Outcome outcome = Tool({"print", Example("ticket.def"), "--data", Example("ticket.json"),
                                "--printer", "*Ticket", "--title", title});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const auto job = server_->WaitForJob(title);
  ASSERT_TRUE(job) << "no job " << title;
  EXPECT_EQ(job->Queue, "KolvexTicket");
  EXPECT_EQ(job->State, IPP_JSTATE_COMPLETED);
}

TEST_F(ToolWithPrinters, PrinterNameCopiesAsLastErrorDoes) {
  void* library = ::dlopen(KOLVEX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  const auto name = reinterpret_cast<decltype(&::PrinterName)>(::dlsym(library, "PrinterName"));
  const auto chosen =
      reinterpret_cast<decltype(&::DefaultPrinter)>(::dlsym(library, "DefaultPrinter"));
  ASSERT_TRUE(name && chosen);
  kolvex::testing::OnNewThread([&] {  // libcups takes this test's server on a new thread
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(name(0, buffer, 4), 15);  // KolvexEtiquetas
    EXPECT_STREQ(buffer, "Kol");
    EXPECT_EQ(name(2, nullptr, 0), 12);  // KolvexTicket
    EXPECT_EQ(name(1, buffer, 0), 13);
    EXPECT_STREQ(buffer, "Kol");  // nothing written into no room
    EXPECT_EQ(name(3, buffer, sizeof buffer), -1);
    EXPECT_EQ(name(-1, buffer, sizeof buffer), -1);
    EXPECT_EQ(chosen(), 1);
    return 0;
  });
  // Left loaded: what libcups keeps for the process is then known by name.
}

}  // namespace
}  // namespace kolvex::tool::testing
