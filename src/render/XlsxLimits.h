#pragma once
#include <cstddef>
#include <string>

#include "render/XlsxExportGrid.h"

namespace kolvex {

// What every .xlsx writer of the library shares: the sheet's name, the
// format's limits and the width of a column in Excel's units.
constexpr char kXlsxSheetName[] = "Reporte";
constexpr std::size_t kXlsxMaxCellChars = 32767;
constexpr int kXlsxMaxRows = 1048576;
constexpr int kXlsxMaxColumns = 16384;

// A column of `mm` in widths of a digit of the default font, 1 to 255.
double ColumnWidthInChars(double mm);

// Cuts the text to the first kXlsxMaxCellChars characters, between UTF-8
// sequences.
void LimitLength(std::string& text);

// Throws KolvexError when the sheet has more rows or columns than the
// format allows; makes every cell's text storable (StorableCellText).
void FitIntoSheet(SheetLayout& sheet);

}  // namespace kolvex
