#pragma once
#include <string>
#include <vector>

#include "engine/Page.h"

namespace kolvex {

class PdfPlatform;

// Writes the pages as a PDF file with the fonts embedded as subsets, each
// page at its paper's size, each picture once. Used where no cairo is
// there to write PDF. Returns the pages written; throws KolvexError, and
// then leaves no file behind.
int WritePdfDocument(const std::vector<Page>& pages, const DocumentTotals& totals,
                     PdfPlatform& platform, const std::string& path, const std::string& titleUtf8);

}  // namespace kolvex
