/*
 * Gathers the thread's windows during enumeration, disables them afterwards and enables the same
 * ones again on destruction.
 */
#include "platform/win32/DisabledTaskWindows.h"

namespace kolvex {

DisabledTaskWindows::DisabledTaskWindows(HWND keep) : keep_(keep) {
  disabled_.reserve(8);
  EnumThreadWindows(GetCurrentThreadId(), &DisabledTaskWindows::Collect,
                    reinterpret_cast<LPARAM>(this));
  for (HWND window : disabled_) EnableWindow(window, FALSE);
}

DisabledTaskWindows::~DisabledTaskWindows() {
  // A window may have been destroyed meanwhile, so each handle is tested first.
  for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it)
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
}

// Runs inside the system's enumeration: no exception may leave it.
BOOL CALLBACK DisabledTaskWindows::Collect(HWND window, LPARAM self) noexcept {
  auto* windows = reinterpret_cast<DisabledTaskWindows*>(self);
  // Windows that are already disabled are left out, so the destructor does not enable what the
  // host had disabled itself.
  if (window == windows->keep_ || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  try {
    windows->disabled_.push_back(window);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

}  // namespace kolvex
