#pragma once
#include <string>
#include <vector>

#include "engine/Page.h"
#include "render/XlsxExportGrid.h"

namespace kolvex {

class OutputFile;

// Writes the sheet as an .xlsx workbook of our own making (for the build
// without libxlsxwriter): one sheet "Reporte", its column widths, every cell
// an inline string in text format (made to fit by FitIntoSheet), and the
// title in the document's properties when there is one. Throws KolvexError.
void WriteXlsxWorkbook(SheetLayout sheet, const std::string& titleUtf8, OutputFile& file);

// The pages' texts placed in cells (PlaceTextsInCells) and written as above
// into a new file at `path`; nothing is left there when it fails. Returns
// the pages written; throws KolvexError.
int ExportXlsxWorkbook(const PageSource& pages, const DocumentTotals& totals,
                       const std::string& path, const std::string& titleUtf8 = "");

}  // namespace kolvex
