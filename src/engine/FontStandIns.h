#pragma once
#include "engine/LayoutWarnings.h"
#include "engine/TextMetrics.h"

namespace kolvex {

class TQuickRep;

// Tells warnings of every family the report's fields print in (their own
// font, their band's, the report's; a barcode's digits in theirs) that the
// system lacks, with the one it prints instead. Each family is asked of the
// metrics once; a run's values cost nothing.
void WarnStandInFonts(const TQuickRep& report, TextMetrics& metrics, LayoutWarnings& warnings);

}  // namespace kolvex
