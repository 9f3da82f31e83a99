#pragma once
#include <string>

#include "engine/QuickRep.h"

namespace kolvex {

class PreviewSession;

// Shows the session's pages in the windowing module's modal preview window,
// generating them meanwhile, and returns once the user has closed it with
// generation stopped. False at once when there is no screen.
bool ShowPreviewWindow(PreviewSession& session, const std::string& titleUtf8, TQRZoomState zoom);

}  // namespace kolvex
