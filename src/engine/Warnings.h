#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kolvex {

// What the host is told about a call that did its work but not all of it as
// given: a value cut, a barcode not drawn, records never printed, a token of
// the definition skipped. Each export clears them when it starts, as it does
// the last error; a warning never opens a box and never changes what prints.
//
// At most kMaxWarnings lines are kept per call; past that only a count goes
// on, so a source that warns per value costs nothing after the cap. Build the
// text only when WarningWanted() says so.

inline constexpr std::size_t kMaxWarnings = 100;

// The text, without the "AVISO: " that every line begins with; a control
// character in it is escaped (EscapedControls). A line equal to one already
// kept is not kept twice (a preview may lay a page out again).
void AddWarning(std::string_view text);

// False once the cap is reached: the next AddWarning would only be counted.
bool WarningWanted();
// Counts a warning whose text was not built because none was wanted.
void CountWarning();

void ClearWarnings();

// How many warnings this call gave: the lines kept and those only counted.
std::size_t WarningCount();

// Warnings kept past the call that gave them, to be given again by a later
// one as its own: a report keeps its definition's for a strict run.
struct WarningList {
  std::vector<std::string> Lines;  // without "AVISO: "
  std::size_t More = 0;            // counted past the cap
};
void AddWarnings(const WarningList& warnings);

// The warnings of the last call, one a line, each ending in a newline, then a
// line with how many more there were; empty when there were none.
std::string WarningsText();

// At most the first 40 characters of a value (of the host's code page), with
// "..." when there were more, for the text of a warning between quotes:
// escaped (Escaped), so that it stays on the warning's line.
std::string WarningValue(std::string_view value);

}  // namespace kolvex
