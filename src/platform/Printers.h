#pragma once
#include "engine/QRPrinter.h"

namespace kolvex {

// The installed printers: CUPS destinations on Linux, EnumPrinters on Win32.
PrinterList ListSystemPrinters();

}  // namespace kolvex
