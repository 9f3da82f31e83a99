#pragma once
#include <cstddef>
#include <string>

namespace kolvex::tool {

// Progress is for people watching: only when standard error is a terminal.
bool StandardErrorIsTerminal();

// A line on standard error at every tenth of the values fed.
class FeedProgress {
 public:
  // Off for fewer values than this: short documents need no progress.
  static constexpr std::size_t kLeast = 1000;

  FeedProgress(std::size_t total, bool shown) : total_(total), shown_(shown && total >= kLeast) {}
  void Fed(std::size_t done);

 private:
  std::size_t total_;
  bool shown_;
  int tenths_ = 0;
};

}  // namespace kolvex::tool
