#pragma once
#include <string>

#include "engine/Page.h"
#include "engine/PageSource.h"
#include "engine/ThermalPrinter.h"
#include "render/EscPosExport.h"

namespace kolvex {

// Writes the pages' ESC/POS stream (EscPosDocument) to the path: to a device
// (IsDeviceName) opened as the cash drawer's is, only once every page is
// made, or to a file through a temporary and a rename. Returns the pages
// written; throws KolvexError, naming a device that is missing or busy.
int ExportEscPos(const PageSource& pages, const ThermalHead& head, DotRaster& raster,
                 const std::string& path);

}  // namespace kolvex
