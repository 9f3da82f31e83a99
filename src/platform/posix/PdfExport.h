#pragma once
#include <string>

#include "engine/Page.h"
#include "engine/PageSource.h"

namespace kolvex {

class PangoTextMetrics;

// Writes the pages as one PDF with the portable writer (render/PdfDocument),
// a PDF page of the exact size of each, with the fonts fontconfig gave the
// layout embedded as subsets and the text selectable. `fonts` must be the
// metrics that laid the pages out. Returns the pages written; throws KolvexError.
int ExportPdf(const PageSource& pages, const DocumentTotals& totals, PangoTextMetrics& fonts,
              const std::string& path, const std::string& titleUtf8 = "");

}  // namespace kolvex
