#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/Controls.h"
#include "engine/Font.h"

namespace kolvex {

// A page is plain data: every painter and the saved-report format consume the
// same display list. Coordinates are millimetres from the paper's top left.
struct PageRect {
  double X = 0, Y = 0, W = 0, H = 0;
};

struct PageFont {
  std::string Family;  // as the definition names it; painters resolve it
  double SizePt = 10;
  uint8_t Style = 0;  // TFontStyle bits
  bool operator==(const PageFont&) const = default;
};

// For the measurers' tables of fonts.
struct PageFontHash {
  std::size_t operator()(const PageFont& font) const {
    std::size_t h = std::hash<std::string>()(font.Family);
    h ^= std::hash<double>()(font.SizePt) + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h ^ font.Style;
  }
};

// Totals known only when the run has ended; a text item that shows one is
// filled in at paint time.
enum class DeferredValue : uint8_t { None, DetailCount, PageCount };

// One line of text, already broken and aligned by the layout.
struct TextItem {
  PageRect Clip;        // the field's rectangle; nothing is drawn outside it
  double X = 0;         // left end of the line
  double Baseline = 0;  // baseline of the line
  PageFont Font;
  TColor Color = clBlack;
  std::string Text;                              // UTF-8
  DeferredValue Deferred = DeferredValue::None;  // appended to Text at paint time
  // A Deferred line's X places Text alone; once the total is appended the
  // painter aligns the completed line in Clip this way (AlignedLineX).
  TAlignment Align = taLeftJustify;
};

struct PenSpec {
  TPenStyle Style = psSolid;
  double WidthMM = kMMPerPixel;
  TColor Color = clBlack;
};

struct LineItem {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  PenSpec Pen;
};

struct RectItem {
  PageRect Rect;
  PenSpec Pen;
  bool Filled = true;
  TColor Fill = clWhite;
};

struct EllipseItem {
  PageRect Rect;
  PenSpec Pen;
  bool Filled = true;
  TColor Fill = clWhite;
};

struct ImageItem {
  PageRect Dest;  // where the whole picture is drawn
  PageRect Clip;  // the field
  std::shared_ptr<const TPicture> Picture;
};

// Where a barcode's bars lie on its grid of modules, so that a painter that
// draws on device dots can give every module the same whole number of them
// (PlaceBarsOnDots). Unit 0: no grid; the bars are drawn as they are.
struct BarsGrid {
  double Unit = 0;                   // millimetres per unit as laid out
  int UnitsPerModule = 1;            // 2 for linear symbols, counted in half-modules
  double Left = 0;                   // where unit 0 lies across: the quiet zone's outer edge
  double Top = 0;                    // and down, for a matrix
  int Columns = 0;                   // units across, quiet zones included
  int Rows = 0;                      // units down a matrix (QR code); 0: bars keep their heights
  PageRect Field;                    // the symbol is placed in it again
  TAlignment Align = taLeftJustify;  // across; a matrix is centred both ways
};

// A human-readable text of a barcode, centred at Centre (millimetres across,
// as laid out): it moves with the bars.
struct BarsText {
  TextItem Line;
  double Centre = 0;
};

// Bars of a barcode as filled rectangles, as laid out, with its texts.
struct BarsItem {
  std::vector<PageRect> Bars;
  TColor Color = clBlack;
  BarsGrid Grid;
  std::vector<BarsText> Texts;
};

using PageItem = std::variant<TextItem, LineItem, RectItem, EllipseItem, ImageItem, BarsItem>;

struct Page {
  double WidthMM = 210, LengthMM = 297;
  std::vector<PageItem> Items;
};

struct DocumentTotals {
  int DetailCount = -1;  // -1 while unknown
  int PageCount = -1;
};

// Left end of a line of the given width aligned in clip.
inline double AlignedLineX(const PageRect& clip, double width, TAlignment align) {
  switch (align) {
    case taRightJustify:
      return clip.X + clip.W - width;
    case taCenter:
      return clip.X + (clip.W - width) / 2;
    default:
      return clip.X;
  }
}

// Dash lengths of a pen style as GDI draws a one-pixel pen, in units of the
// line's width; empty for a continuous line.
inline std::span<const double> PenDashPattern(TPenStyle style) {
  static constexpr double kDash[] = {18, 6};
  static constexpr double kDot[] = {3, 3};
  static constexpr double kDashDot[] = {9, 6, 3, 6};
  static constexpr double kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
    case psDash:
      return kDash;
    case psDot:
      return kDot;
    case psDashDot:
      return kDashDot;
    case psDashDotDot:
      return kDashDotDot;
    default:
      return {};
  }
}

// The outline a pen of that width strokes around a shape's bounds: an
// inside-frame pen's stroke stays within them.
inline PageRect PenStrokeBounds(PageRect rect, const PenSpec& pen, double width) {
  if (pen.Style != psInsideFrame) return rect;
  double inset = std::min({width / 2, rect.W / 2, rect.H / 2});
  return {rect.X + inset, rect.Y + inset, rect.W - 2 * inset, rect.H - 2 * inset};
}

// The text a deferred item shows after its own: the total in decimal, or
// nothing while it is unknown.
inline std::string DeferredText(DeferredValue value, const DocumentTotals& totals) {
  const int n = value == DeferredValue::DetailCount ? totals.DetailCount
                : value == DeferredValue::PageCount ? totals.PageCount
                                                    : -1;
  return n < 0 ? std::string() : std::to_string(n);
}

}  // namespace kolvex
