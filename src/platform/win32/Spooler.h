#pragma once
#include <windows.h>
#include <winspool.h>

namespace kolvex {

// The spooler's functions, from winspool.drv loaded on the first call that
// needs a printer: exporting files never loads it (under Wine it brings
// CUPS in with it).
struct SpoolerApi {
  decltype(&::EnumPrintersA) EnumPrinters = nullptr;
  decltype(&::GetDefaultPrinterA) GetDefaultPrinter = nullptr;
  decltype(&::OpenPrinterA) OpenPrinter = nullptr;
  decltype(&::ClosePrinter) ClosePrinter = nullptr;
  decltype(&::GetPrinterA) GetPrinter = nullptr;
  decltype(&::DocumentPropertiesA) DocumentProperties = nullptr;
  decltype(&::DeviceCapabilitiesA) DeviceCapabilities = nullptr;
  decltype(&::StartDocPrinterA) StartDocPrinter = nullptr;
  decltype(&::StartPagePrinter) StartPagePrinter = nullptr;
  decltype(&::WritePrinter) WritePrinter = nullptr;
  decltype(&::EndPagePrinter) EndPagePrinter = nullptr;
  decltype(&::AbortPrinter) AbortPrinter = nullptr;
  decltype(&::EndDocPrinter) EndDocPrinter = nullptr;
};

// Null when winspool.drv or one of its functions cannot be had; the same
// answer for the whole process.
const SpoolerApi* Spooler();

// The error text for a spooler that cannot be had.
const char* SpoolerMissingText();

}  // namespace kolvex
