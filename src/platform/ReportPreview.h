#pragma once
#include "engine/PreviewCommands.h"

namespace kolvex {

class TQuickRep;

// Shows the report's pages in this system's preview window, generated on a
// worker while the window is open, and returns when the user closes it.
// Throws KolvexError when no window can be shown (no screen).
void ShowReportPreview(TQuickRep& report, PreviewCommands commands);

}  // namespace kolvex
