/*
 * Binds three comdlg32.dll functions into one static table on first use and hands out its address.
 */
#include "platform/win32/CommonDialogs.h"

#include "platform/win32/SystemLibrary.h"

namespace kolvex {

const CommonDialogsApi* CommonDialogs() {
  static const CommonDialogsApi* const api = []() -> const CommonDialogsApi* {
    static CommonDialogsApi bound;
    HMODULE module = LoadSystemLibrary("comdlg32.dll");
    // All or nothing: one missing function gives null, so callers need not test each pointer.
    if (!module || !BindFunction(module, "GetOpenFileNameW", bound.GetOpenFileName) ||
        !BindFunction(module, "GetSaveFileNameW", bound.GetSaveFileName) ||
        !BindFunction(module, "PrintDlgW", bound.PrintDlg))
      return nullptr;
    return &bound;
  }();
  return api;
}

}  // namespace kolvex
