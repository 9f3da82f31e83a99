#pragma once
#include <functional>
#include <optional>

#include "engine/Paper.h"
#include "engine/Units.h"

namespace kolvex {

// What a new report starts with: the library takes them from the system (the
// locale's measurement, the default printer's paper), tests give their own.
struct ReportDefaults {
  TQRUnit Units = TQRUnit::MM;
  TQRPaperSize PaperSize = TQRPaperSize::A4;
  double WidthMM = 0, LengthMM = 0;  // used when PaperSize is Custom
  // When set, the paper it gives replaces the three above. It is asked only
  // when the page is read or changed before the definition names a standard
  // size, so that a report that names its paper never asks the system (the
  // default printer's paper comes from the print server).
  std::function<std::optional<PaperChoice>()> SystemPaper{};
};

}  // namespace kolvex
