/*
 * Holds a sheet to the format's limits: a column's width is clamped and a long text cut, while too
 * many rows or columns throw.
 */
#include "render/XlsxLimits.h"

#include <algorithm>

#include "engine/KolvexError.h"
#include "engine/Units.h"
#include "render/XlsxCellText.h"

namespace kolvex {

// Excel measures columns in widths of a digit of its default font (7 pixels
// of 96 dpi for Calibri 11) plus 5 pixels of padding.
double ColumnWidthInChars(double mm) {
  double pixels = mm / kMMPerPixel;
  // 75 pixels give (75 - 5) / 7 = 10 characters; anything under 12 pixels gives 1.
  return std::clamp((pixels - 5) / 7, 1.0, 255.0);
}

void LimitLength(std::string& text) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (++chars > kXlsxMaxCellChars) {
      // `i` is the first byte of the character over the limit, so no sequence is split.
      text.resize(i);
      return;
    }
  }
}

void FitIntoSheet(SheetLayout& sheet) {
  // The cells are sorted by row, so the last one has the highest; Row is 0-based, hence >=.
  if (!sheet.Cells.empty() && sheet.Cells.back().Row >= kXlsxMaxRows)
    throw KolvexError("ERROR: El documento no cabe en una hoja de calculo (" +
                      std::to_string(sheet.Cells.back().Row + 1) + " filas)");
  if (sheet.ColumnWidthsMM.size() > static_cast<std::size_t>(kXlsxMaxColumns))
    throw KolvexError("ERROR: El documento no cabe en una hoja de calculo (" +
                      std::to_string(sheet.ColumnWidthsMM.size()) + " columnas)");
  for (SheetCell& cell : sheet.Cells) cell.Text = StorableCellText(cell.Text);
}

}  // namespace kolvex
