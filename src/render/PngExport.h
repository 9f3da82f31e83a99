#pragma once
#include <string>
#include <vector>

#include "engine/Page.h"

namespace kolvex {

class PangoTextMetrics;

constexpr double kDefaultPngDpi = 150;

// The file of each page: the first at the path asked for, the next ones
// numbered before the extension (out.png, out-2.png, out-3.png...).
std::string PngPagePath(const std::string& path, int pageNo);

// Writes one PNG per page at the resolution, on white paper. The files
// appear only once every page has been drawn. `fonts` must be the metrics
// that laid the pages out. Returns the pages written; throws KolvexError.
int ExportPng(const std::vector<Page>& pages, const DocumentTotals& totals, PangoTextMetrics& fonts,
              const std::string& path, double dpi = kDefaultPngDpi);

}  // namespace kolvex
