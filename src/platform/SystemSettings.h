#pragma once
#include <ctime>
#include <optional>
#include <string>

#include "engine/Paper.h"

namespace kolvex {

// True where the system's measurement setting is the U.S. one.
bool UsesUSMeasurement();

// The paper of the system's default printer, when one can be found.
struct DefaultPaper {
  TQRPaperSize Size = TQRPaperSize::Custom;
  double WidthMM = 0, LengthMM = 0;
};
std::optional<DefaultPaper> DefaultPrinterPaper();

// The system's short formats.
std::string FormatShortDate(std::time_t t);
std::string FormatShortTime(std::time_t t);

}  // namespace kolvex
