/*
 * Reads a destination's listed options and joins, in Spanish, whatever keeps its queue from
 * printing. QueueHeldBy looks at the state, then at acceptance, then at the reasons, which Stops
 * filters one by one, and Add puts a comma between the parts. It makes no request to the server,
 * so the answer is only as fresh as the options in dest.
 */
#include "platform/posix/CupsQueueState.h"

#include <string_view>

namespace kolvex {
namespace {

// Reasons that stop the paper coming out, whatever their severity suffix;
// others count only as errors ("-error"). Reports such as toner-low do not.
constexpr std::string_view kStoppingReasons[] = {
    "media-empty",     "media-needed",       "media-jam",        "offline",
    "paused",          "door-open",          "cover-open",       "shutdown",
    "spool-area-full", "input-tray-missing", "output-area-full", "marker-supply-empty",
    "toner-empty",
};

// "media-empty-warning" loses its suffix and is found in the table; "toner-low-warning" becomes
// "toner-low" and is not.
bool Stops(std::string_view reason) {
  for (std::string_view suffix : {"-error", "-warning", "-report"})
    if (reason.size() > suffix.size() && reason.substr(reason.size() - suffix.size()) == suffix) {
      if (suffix == "-error") return true;
      reason.remove_suffix(suffix.size());
      break;
    }
  for (std::string_view stopping : kStoppingReasons)
    if (reason == stopping) return true;
  return false;
}

void Add(std::string& held, const std::string& what) { held += (held.empty() ? "" : ", ") + what; }

}  // namespace

std::string QueueHeldBy(const cups_dest_t& dest) {
  const auto option = [&dest](const char* name) {
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    // An option the listing lacks reads as empty, which holds nothing.
    return std::string_view(value ? value : "");
  };
  std::string held;
  if (option("printer-state") == "5") Add(held, "detenida");
  if (option("printer-is-accepting-jobs") == "false") Add(held, "no acepta trabajos");
  std::string reasons;
  std::string_view list = option("printer-state-reasons");
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view reason = list.substr(0, comma);
    // Stops shortens its own copy of the view, so the text keeps the severity suffix.
    if (Stops(reason)) reasons += std::string(reasons.empty() ? "" : " ") + std::string(reason);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  if (!reasons.empty()) Add(held, "informa " + reasons);
  return held;
}

}  // namespace kolvex
