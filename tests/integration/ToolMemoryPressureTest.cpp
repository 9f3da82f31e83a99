// A till whose address space is nearly full: every output ends in its file
// or in a clear error, never in a signal. The system libraries under the PNG
// and the receipt printer's stream abort the process when they cannot start
// a thread of their own.
#include <string>

#include "ToolTestTools.h"

namespace kolvex::tool::testing {
namespace {

TEST_F(ToolTest, EachOutputEndsInItsFileOrAClearErrorAsTheAddressSpaceShrinks) {
#ifdef KOLVEX_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
#endif
  int short_of_memory = 0;
  for (const char* output : {"out.png", "out.escpos", "out.pdf", "out.html", "out.xlsx", "out.kvx"})
    for (int mb = 25; mb <= 300; mb += 7) {
      const Outcome outcome =
          RunShell("ulimit -v " + std::to_string(mb * 1024) + " && exec " + Quoted(KOLVEX_TOOL) +
                       " render " + Quoted(Example("ticket.def")) + " --data " +
                       Quoted(Example("ticket.json")) + " -o " + output,
                   dir_);
      ASSERT_NE(outcome.status, -1) << output << " at " << mb << " MB died: " << outcome.err;
      if (outcome.status != 0) {
        EXPECT_NE(outcome.err.find("kolvex: ERROR: "), std::string::npos)
            << output << " at " << mb << " MB: " << outcome.err;
      }
      if (outcome.err.find("ERROR: Memoria insuficiente") != std::string::npos) ++short_of_memory;
    }
  // The probe itself: some limit did reach the part that needs memory.
  EXPECT_GT(short_of_memory, 0);
}

}  // namespace
}  // namespace kolvex::tool::testing
