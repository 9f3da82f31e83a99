/*
 * Tells whether standard error is a terminal and reports feeding progress there, with at most one
 * line for each tenth reached.
 */
#include "Terminal.h"

#include <cstdio>

#include "LibraryMessages.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kolvex::tool {

bool StandardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) == 1;
#endif
}

void FeedProgress::Fed(std::size_t done) {
  if (!shown_) return;
  // Rounds down: 37 of 120 gives 370 / 120 = 3, said as 30%.
  const int tenths = static_cast<int>(done * 10 / total_);
  if (tenths <= tenths_) return;
  tenths_ = tenths;
  Say("datos " + std::to_string(tenths * 10) + "% (" + std::to_string(done) + " de " +
      std::to_string(total_) + " valores)");
}

}  // namespace kolvex::tool
