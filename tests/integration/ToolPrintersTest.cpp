// kolvex printers and kolvex print against a private CUPS server.
#include <gtest/gtest.h>

#include <string>

#include "CupsFixture.h"
#include "ToolTestTools.h"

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

}  // namespace
}  // namespace kolvex::tool::testing
