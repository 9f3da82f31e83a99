/*
 * Loads winspool.drv on first use and hands out one table of its functions, shared by the whole
 * process. Either every function is bound or callers get null.
 */
#include "platform/win32/Spooler.h"

#include "platform/win32/SystemLibrary.h"

namespace kolvex {
namespace {

// Stops at the first missing function and leaves the later pointers null, so a table that failed
// must not be used. Names ending in A must stay the ANSI versions that the members' types declare,
// as the cast in BindFunction hides a mismatch.
bool BindAll(HMODULE module, SpoolerApi& api) {
  return BindFunction(module, "EnumPrintersA", api.EnumPrinters) &&
         BindFunction(module, "GetDefaultPrinterA", api.GetDefaultPrinter) &&
         BindFunction(module, "OpenPrinterA", api.OpenPrinter) &&
         BindFunction(module, "ClosePrinter", api.ClosePrinter) &&
         BindFunction(module, "GetPrinterA", api.GetPrinter) &&
         BindFunction(module, "DocumentPropertiesA", api.DocumentProperties) &&
         BindFunction(module, "DeviceCapabilitiesA", api.DeviceCapabilities) &&
         BindFunction(module, "StartDocPrinterA", api.StartDocPrinter) &&
         BindFunction(module, "StartPagePrinter", api.StartPagePrinter) &&
         BindFunction(module, "WritePrinter", api.WritePrinter) &&
         BindFunction(module, "EndPagePrinter", api.EndPagePrinter) &&
         BindFunction(module, "AbortPrinter", api.AbortPrinter) &&
         BindFunction(module, "EndDocPrinter", api.EndDocPrinter);
}

}  // namespace

const SpoolerApi* Spooler() {
  // A static's initialiser runs once even with several threads asking.
  static const SpoolerApi* const api = []() -> const SpoolerApi* {
    static SpoolerApi bound;
    HMODULE module = LoadSystemLibrary("winspool.drv");
    // A failure is kept too: later calls get null without another attempt to load.
    return module && BindAll(module, bound) ? &bound : nullptr;
  }();
  return api;
}

const char* SpoolerMissingText() {
  return "ERROR: No se puede cargar el servicio de impresion (winspool.drv)";
}

}  // namespace kolvex
