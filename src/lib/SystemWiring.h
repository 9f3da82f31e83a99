#pragma once
#include "engine/ReportDefaults.h"
#include "engine/SystemServices.h"

namespace kolvex {

// This system's services for the engine: pictures, message box, printers, formats,
// scratch files.
SystemServices PlatformServices();

// Installs this system's services and progress window into the engine, once
// per process; every export calls it before its work.
void WireSystem();

// The unit of the user's locale and the default printer's paper, for a new report.
ReportDefaults SystemReportDefaults();

}  // namespace kolvex
