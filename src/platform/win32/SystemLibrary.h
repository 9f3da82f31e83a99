#pragma once
#include <windows.h>

namespace kolvex {

// A system DLL that only some calls need, loaded when one of them first runs
// rather than with the library: a host that only exports files never pays
// for the spooler or the common dialogs. Taken from the system folder only,
// never from beside the host; null when it cannot be loaded. The module
// stays loaded for as long as the process.
HMODULE LoadSystemLibrary(const char* name);

// One function of a loaded module into a typed pointer; false when missing.
template <class Function>
bool BindFunction(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  return function != nullptr;
}

}  // namespace kolvex
