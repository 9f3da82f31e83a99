// The library's entry point. The loader lock is held here, so it only records
// the module handle; the hidden application window is made on first need
// instead (creating windows under the loader lock can deadlock, and a window
// made here would belong to whichever thread happened to load the library).
#include <windows.h>

#include "platform/win32/ApplicationWindow.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      kolvex::SetLibraryInstance(instance);
      break;
    case DLL_PROCESS_DETACH:
      // FreeLibrary: the window must not outlive its class's module. At process
      // exit (reserved set) the system tears everything down itself.
      if (!reserved) kolvex::CloseApplicationWindow();
      break;
    default:  // thread attach and detach: nothing to do
      break;
  }
  return TRUE;
}
