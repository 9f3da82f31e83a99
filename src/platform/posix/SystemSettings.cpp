#include "platform/SystemSettings.h"

namespace kolvex {

bool UsesUSMeasurement() { return false; }  // stub
std::optional<DefaultPaper> DefaultPrinterPaper() { return std::nullopt; }
std::string FormatShortDate(std::time_t) { return {}; }
std::string FormatShortTime(std::time_t) { return {}; }

}  // namespace kolvex
