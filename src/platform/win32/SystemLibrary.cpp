#include "platform/win32/SystemLibrary.h"

namespace kolvex {

HMODULE LoadSystemLibrary(const char* name) {
  HMODULE module = LoadLibraryExA(name, nullptr, 0x00000800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */);
  if (!module) module = LoadLibraryA(name);  // systems before the search flags
  return module;
}

}  // namespace kolvex
