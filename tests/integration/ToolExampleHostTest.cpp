// The example hosts make the same receipt as `kolvex render` of the example data.
#include <gtest/gtest.h>

#include <string>

#include "ToolTestTools.h"

namespace kolvex::tool::testing {
namespace {

// The receipt's text without its line of date and time, which moves on
// between two runs.
std::string Receipt(const fs::path& pdf) {
  // Every line with a colon is dropped, not just the one with the date, so two receipts that
  // differ only on such lines compare equal here.
  std::istringstream in(PdfText(pdf));
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.find(':') == std::string::npos) kept += line + "\n";
  return kept;
}

class ExampleHost : public ToolTest {
 protected:
  // Runs in the test's own directory under a second file name, so it cannot overwrite the host's
  // PDF. The check is an EXPECT because an ASSERT cannot return from a function with a result.
  std::string RenderedByTheCommand() {
    const Outcome outcome = Tool(
        {"render", Example("ticket.def"), "--data", Example("ticket.json"), "-o", "command.pdf"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return Receipt(dir_ / "command.pdf");
  }
};

TEST_F(ExampleHost, CHostMakesTheReceiptOfTheCommand) {
  const Outcome outcome = RunShell(
      Quoted(KOLVEX_EXAMPLE_HOST) + " " + Quoted(Example("ticket.def")) + " host.pdf", dir_);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "host.pdf: 1 page\n");
  const std::string receipt = Receipt(dir_ / "host.pdf");
  // Two empty receipts would also compare equal; finding the shop's name first proves that text
  // was extracted.
  EXPECT_NE(receipt.find("Panadería La Espiga"), std::string::npos) << receipt;
  EXPECT_EQ(receipt, RenderedByTheCommand());

  // A definition that cannot be found must give exit status 1 and leave no PDF behind.
  const Outcome missing = RunShell(Quoted(KOLVEX_EXAMPLE_HOST) + " no.def x.pdf", dir_);
  EXPECT_EQ(missing.status, 1);
  EXPECT_FALSE(fs::exists(dir_ / "x.pdf"));
}

TEST_F(ExampleHost, PythonHostMakesTheReceiptOfTheCommand) {
#ifdef KOLVEX_SANITIZED
  // The skip returns from the test body, so in such a build the rest is compiled but not run.
  GTEST_SKIP() << "python3 cannot load a library built with the sanitizers";
#endif
  const Outcome outcome =
      RunShell("KOLVEX_LIBRARY=" + Quoted(KOLVEX_LIBRARY) + " python3 " +
                   Quoted(Example("host.py")) + " " + Quoted(Example("ticket.def")) + " host.pdf",
               dir_);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "host.pdf: 1 page\n");
  EXPECT_EQ(Receipt(dir_ / "host.pdf"), RenderedByTheCommand());
}

}  // namespace
}  // namespace kolvex::tool::testing
