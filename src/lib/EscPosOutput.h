#pragma once
#include <string>

#include "engine/Page.h"
#include "engine/PageSource.h"
#include "engine/ThermalPrinter.h"
#include "platform/DeviceIO.h"
#include "render/EscPosExport.h"

namespace kolvex {

// Writes the pages' ESC/POS stream (EscPosDocument) to the path: to a device
// (IsDeviceName) opened as the cash drawer's is, only once every page is
// made, or to a file through a temporary and a rename. Returns the pages
// written; throws KolvexError, naming a device that is missing or busy, or
// one that took no byte for stallMilliseconds (with the pages it took whole).
int ExportEscPos(const PageSource& pages, const ThermalHead& head, DotRaster& raster,
                 const std::string& path, int stallMilliseconds = kDeviceStallMilliseconds);

}  // namespace kolvex
