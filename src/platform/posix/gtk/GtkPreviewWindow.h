#pragma once
#include "WindowingApi.h"

namespace kolvex::gtk {

// The modal preview window: pages appear as the document's thread generates
// them; toolbar and keys move between pages, zoom, choose the printer, print,
// save, export and open. Returns when the user has closed it, generation
// stopped and its thread ended. False at once when there is no screen.
bool RunGtkPreview(const KolvexPreviewDocument& document);

}  // namespace kolvex::gtk
