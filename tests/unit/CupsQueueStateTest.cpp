// What of a queue's listing keeps it from printing now.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/posix/CupsQueueState.h"

namespace kolvex::testing {
namespace {

TEST(CupsQueueState, NamesWhatStopsThePaperAndNothingElse) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> options;
    std::string held;
  };
  // Reasons that hold a queue come back as listed, suffix included, in their order and joined by
  // spaces: of media-empty-warning, offline-report and toner-low-report the first two remain.
  // State 5 adds detenida in front, while state 4 by itself holds nothing.
  const Case cases[] = {
      {{{"printer-state", "3"},
        {"printer-is-accepting-jobs", "true"},
        {"printer-state-reasons", "none"}},
       ""},
      {{{"printer-state", "4"},
        {"printer-state-reasons", "toner-low-report,cups-waiting-for-job-completed"}},
       ""},
      {{{"printer-state", "5"}, {"printer-state-reasons", "paused"}}, "detenida, informa paused"},
      {{{"printer-is-accepting-jobs", "false"}}, "no acepta trabajos"},
      {{{"printer-state-reasons", "media-empty-warning,offline-report,toner-low-report"}},
       "informa media-empty-warning offline-report"},
      {{{"printer-state-reasons", "other-error"}}, "informa other-error"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    // Zeroed because cupsAddOption grows the array from the count and pointer it is given, so both
    // must start empty; its returned count is stored back each time.
    cups_dest_t dest{};
    dest.name = const_cast<char*>("Caja");
    for (const auto& [name, value] : c.options)
      dest.num_options = cupsAddOption(name, value, dest.num_options, &dest.options);
    EXPECT_EQ(QueueHeldBy(dest), c.held) << (c.options.empty() ? "" : c.options.back().second);
    // Frees the options alone, since the name is a string literal.
    cupsFreeOptions(dest.num_options, dest.options);
  }
}

}  // namespace
}  // namespace kolvex::testing
