#pragma once
#include <string>

namespace kolvex {

// The name of the system's default printer; empty when there is none.
std::string DefaultPrinterName();

}  // namespace kolvex
