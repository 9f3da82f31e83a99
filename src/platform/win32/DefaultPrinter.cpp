#include "platform/win32/DefaultPrinter.h"

#include <windows.h>
#include <winspool.h>

#include <cstring>

namespace kolvex {

std::string DefaultPrinterName() {
  DWORD size = 0;
  GetDefaultPrinterA(nullptr, &size);
  if (size == 0) return {};
  std::string name(size, '\0');
  if (!GetDefaultPrinterA(name.data(), &size)) return {};
  name.resize(std::strlen(name.c_str()));
  return name;
}

}  // namespace kolvex
