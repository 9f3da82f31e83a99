#pragma once
#include <string>

#include "engine/Page.h"
#include "engine/PageSource.h"
#include "render/PngPagePath.h"

namespace kolvex {

class PangoTextMetrics;

// Writes one PNG per page at the resolution, on white paper, reading one
// page at a time. The files appear only once every page has been drawn.
// `fonts` must be the metrics that laid the pages out. Returns the pages
// written; throws KolvexError.
int ExportPng(const PageSource& pages, const DocumentTotals& totals, PangoTextMetrics& fonts,
              const std::string& path, double dpi = kDefaultPngDpi);

}  // namespace kolvex
