#pragma once
#include <string>

namespace kolvex {

// Writes the bytes to the standard error the host had when it loaded the
// library, and only while it still has it: a host that closed it and opened
// another file in its place gets nothing in that file. A reader that is gone
// or does not read is no harm: the bytes are dropped, no signal is raised,
// and the wait is short.
void WriteHostStandardError(const std::string& bytes);

}  // namespace kolvex
