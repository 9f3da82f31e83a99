#pragma once

namespace kolvex {

class TQRPage;

// Where a page prints, in millimetres on the paper: the paper less its
// margins (a negative or non-finite margin counts as none). A custom paper of
// length 0 is a roll, with no bottom.
struct PrintableArea {
  double PaperWidth = 0, PaperLength = 0;
  double Left = 0, Top = 0;
  double Width = 0;
  double Height = 0;  // down to the bottom margin; none on a roll
  double BottomMargin = 0;
  int Columns = 1;
  bool Continuous = false;

  double ColumnWidth() const { return Width / Columns; }
  bool operator==(const PrintableArea&) const = default;
};

// Reads the page: a paper still pending is asked of the system.
PrintableArea PrintableAreaOf(const TQRPage& page);

}  // namespace kolvex
