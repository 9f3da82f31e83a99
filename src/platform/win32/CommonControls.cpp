/*
 * Binds InitCommonControlsEx from comctl32.dll at run time and calls it to register the control
 * classes.
 */
#include "platform/win32/CommonControls.h"

#include <windows.h>
// Needs the types of windows.h.
#include <commctrl.h>

#include "platform/win32/SystemLibrary.h"

namespace kolvex {

bool LoadCommonControls() {
  // Bound once, on the first call; a failure is remembered too, so later calls return false
  // without retrying.
  static const decltype(&::InitCommonControlsEx) init = [] {
    decltype(&::InitCommonControlsEx) bound = nullptr;
    HMODULE module = LoadSystemLibrary("comctl32.dll");
    if (module) BindFunction(module, "InitCommonControlsEx", bound);
    return bound;
  }();
  if (!init) return false;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  init(&controls);
  return true;
}

}  // namespace kolvex
