#pragma once
#include <windows.h>

#include <vector>

namespace kolvex {

// Makes a window modal to the host: while it lives, the calling thread's
// visible and enabled top-level windows (other than `keep`) are disabled;
// they are enabled again, in reverse order, when it ends.
class DisabledTaskWindows {
 public:
  explicit DisabledTaskWindows(HWND keep);
  ~DisabledTaskWindows();
  DisabledTaskWindows(const DisabledTaskWindows&) = delete;
  DisabledTaskWindows& operator=(const DisabledTaskWindows&) = delete;

 private:
  static BOOL CALLBACK Collect(HWND window, LPARAM self) noexcept;
  HWND keep_;
  std::vector<HWND> disabled_;
};

}  // namespace kolvex
