/*
 * Asks the spooler for the default printer's name in two calls, first for the size, then for the
 * text.
 */
#include "platform/win32/DefaultPrinter.h"

#include <cstring>

#include "platform/win32/Spooler.h"

namespace kolvex {

std::string DefaultPrinterName() {
  const SpoolerApi* spooler = Spooler();
  if (!spooler) return {};
  DWORD size = 0;
  spooler->GetDefaultPrinter(nullptr, &size);
  if (size == 0) return {};
  std::string name(size, '\0');
  if (!spooler->GetDefaultPrinter(name.data(), &size)) return {};
  // The size counts the terminating null, which is cut here.
  name.resize(std::strlen(name.c_str()));
  return name;
}

}  // namespace kolvex
