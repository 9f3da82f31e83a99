#pragma once
#include <string>
#include <vector>

#include "engine/Page.h"

namespace kolvex {

// Writes the texts of the pages into one worksheet, each at the row and
// column its position gives (PlaceTextsInCells). Every value is written as
// text, never as a number or formula. Returns the pages written; throws
// KolvexError.
int ExportXlsx(const std::vector<Page>& pages, const DocumentTotals& totals,
               const std::string& path, const std::string& titleUtf8 = "");

}  // namespace kolvex
