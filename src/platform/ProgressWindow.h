#pragma once
#include <memory>

#include "engine/Progress.h"

namespace kolvex {

// The window that shows a print's progress: null when there is no screen to
// show it on. The library installs it as the engine's progress opener.
std::unique_ptr<ProgressReporter> OpenProgressWindow(const TQuickRep& report);

}  // namespace kolvex
