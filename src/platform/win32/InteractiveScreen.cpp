/*
 * Tells whether windows can be seen, from the window station's visible flag; no station means no,
 * an unreadable flag yes.
 */
#include "platform/win32/InteractiveScreen.h"

#include <windows.h>

namespace kolvex {

bool HasInteractiveScreen() {
  HWINSTA station = GetProcessWindowStation();
  if (!station) return false;
  USEROBJECTFLAGS flags{};
  if (!GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) return true;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

}  // namespace kolvex
