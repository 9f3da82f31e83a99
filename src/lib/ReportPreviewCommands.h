#pragma once
#include "engine/PreviewCommands.h"

namespace kolvex {

class TQRep;

// The commands of a preview of the report, through the library's own print
// and export; the report must outlive them.
PreviewCommands ReportPreviewCommands(TQRep& report);

}  // namespace kolvex
