#pragma once
#include "engine/Paper.h"
#include "engine/Units.h"

namespace kolvex {

// What a new report starts with: the library takes them from the system (the
// locale's measurement, the default printer's paper), tests give their own.
struct ReportDefaults {
  TQRUnit Units = TQRUnit::MM;
  TQRPaperSize PaperSize = TQRPaperSize::A4;
  double WidthMM = 0, LengthMM = 0;  // used when PaperSize is Custom
};

}  // namespace kolvex
