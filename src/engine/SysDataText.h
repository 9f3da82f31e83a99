#pragma once
#include <ctime>
#include <string>
#include <string_view>

#include "engine/Controls.h"
#include "engine/Page.h"

namespace kolvex {

// The date and time that every page of one run shows, formatted once.
struct RunClock {
  std::string Date;
  std::string Time;
  std::string DateTime;
};
RunClock ReadRunClock(std::time_t now);

// What a field's text depends on at the moment it prints.
struct PrintingContext {
  const RunClock* Clock = nullptr;
  const std::string* ReportTitle = nullptr;
  int PageNumber = 1;
  int DetailNo = 0;
};

// The text of a text field at printing, in the code page of the values.
// The result views the field's own text or scratch. deferred tells which
// total, known only when the run has ended, follows the text.
std::string_view TextAtPrinting(const TQRCustomLabel& field, const PrintingContext& context,
                                std::string& scratch, DeferredValue& deferred);

}  // namespace kolvex
