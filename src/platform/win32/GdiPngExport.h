#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Page.h"
#include "engine/PageSource.h"
#include "render/PngPagePath.h"

namespace kolvex {

class GdiTextMetrics;

// Writes one PNG per page at the resolution, on white paper, reading one
// page at a time, drawn with the GDI painter a strip at a time and streamed
// out, so a roll of any length is one PNG; the files are named as every PNG
// export names them (PngPagePath) and appear only once every page has been
// drawn. `metrics` must be the metrics that laid the pages out. Returns the
// pages written; throws KolvexError.
int ExportPngWithGdi(const PageSource& pages, const DocumentTotals& totals, GdiTextMetrics& metrics,
                     const std::string& path, double dpi = kDefaultPngDpi);

// Draws on white rows of the size (the drawing is the callback's, in device
// pixels) and encodes them as a PNG of that resolution. Throws KolvexError.
std::vector<uint8_t> DrawToPng(int width, int height, double dpi,
                               const std::function<void(HDC dc)>& draw);

}  // namespace kolvex
