#include "platform/MessageBox.h"

#include <windows.h>

#include "platform/win32/ApplicationWindow.h"
#include "platform/win32/DisabledTaskWindows.h"
#include "platform/win32/InteractiveScreen.h"
#include "platform/win32/LibraryText.h"

namespace kolvex {

bool ShowMessageBox(const std::string& text) {
  if (!HasInteractiveScreen()) return false;
  HWND owner = ApplicationWindow();
  // Owned by the hidden window only on its own thread; from a worker thread the
  // box stands alone, task-modal to that thread.
  if (!IsApplicationWindowOfThisThread(owner)) owner = nullptr;
  // With an owner the system disables only the owner; the host's windows are ours to disable.
  DisabledTaskWindows modal(owner);
  const std::wstring wide = WideFromLibrary(text);
  // 0 is the documented failure; Wine answers -1 when it has no display to show the box on.
  return MessageBoxW(owner, wide.c_str(), L"Kolvex", MB_OK | MB_TASKMODAL) > 0;
}

}  // namespace kolvex
