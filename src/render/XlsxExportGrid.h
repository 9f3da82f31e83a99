#pragma once
#include <string>
#include <vector>

#include "engine/Page.h"
#include "engine/PageSource.h"

namespace kolvex {

// Fields whose left edges, or lines whose baselines, lie this close together
// share a column or a row.
constexpr double kCellToleranceMM = 1.5;

struct SheetCell {
  int Row = 0;  // 0-based
  int Column = 0;
  std::string Text;  // UTF-8
};

struct SheetLayout {
  std::vector<SheetCell> Cells;  // by row, then by column
  std::vector<double> ColumnWidthsMM;
};

// Places the texts of the whole document in a grid: the columns are found
// from the left edges of the fields on every page, the rows from the
// baselines of each page, the pages one after another. Texts that fall into
// one cell are joined left to right with a space. A text of spaces only (a
// blanked value) makes no cell, though it counts for its column and row.
// The pages are read twice, one at a time: for the columns, then for the cells.
SheetLayout PlaceTextsInCells(const PageSource& pages, const DocumentTotals& totals,
                              double toleranceMM = kCellToleranceMM);

}  // namespace kolvex
