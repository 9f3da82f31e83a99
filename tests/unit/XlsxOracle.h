#pragma once
#include <string>
#include <vector>

#include "engine/Page.h"
#include "engine/PageSource.h"

namespace kolvex {

// The reference the library's own spreadsheet writer is held to: the same
// sheet written by libxlsxwriter. The texts of the pages go into one
// worksheet, each at the row and column its position gives
// (PlaceTextsInCells), every value as text. Returns the pages written; throws
// KolvexError.
int ExportXlsx(const PageSource& pages, const DocumentTotals& totals, const std::string& path,
               const std::string& titleUtf8 = "");

}  // namespace kolvex
