#include "engine/LayoutBarcode.h"

#include <algorithm>
#include <variant>

#include "engine/BarcodeEncoder.h"
#include "engine/BarcodeQrLayout.h"
#include "engine/TextEncoding.h"
#include "engine/TextLayout.h"
#include "engine/Units.h"

namespace kolvex {

namespace {

// The output's dots per module for the symbol, and the width it is drawn
// at; 0, with the room it needs noted, when not one dot fits.
int FitOnOutput(const BarsItem& bars, const OutputDots& output, BarcodeFit& fit, double& drawnMM) {
  const DotGrid grid = DotGrid::AtDpi(output.Dpi);
  int64_t dots = 0;
  const int n = DotsPerModuleOn(bars, grid, &dots);
  drawnMM = static_cast<double>(dots) / grid.DotsPerMMX;
  if (n == 0) {
    fit.TooSmall = true;
    fit.NeededMM = drawnMM;
  }
  return n;
}

// Between guard bars a digit has its own modules; below the bars the text may
// reach into the quiet zones, not past the field. `unit` is the drawn one.
bool PieceFits(TextPlacement placement, const BarcodeText& piece, double unit, double fieldWidth,
               double width) {
  constexpr double kTolerance = 1e-6;
  const double centre = (piece.Left + piece.Right) / 2.0 * unit;
  const double room = placement == TextPlacement::kBetweenGuards
                          ? (piece.Right - piece.Left) * unit
                          : 2 * std::min(centre, fieldWidth - centre);
  return width <= room + kTolerance;
}

}  // namespace

PageRect LayBarcode(const TBarCode& barcode, PageRect rect, TextMetrics& metrics,
                    std::vector<PageItem>& out, BarcodeRefusal* refused, const OutputDots* output,
                    BarcodeFit* fit) {
  if (refused) *refused = BarcodeRefusal::kNone;
  BarcodeFit unused;
  BarcodeFit& fits = fit ? *fit : unused;
  fits = BarcodeFit{};
  if (IsQrCode(barcode.BarType)) {
    // Nothing drawn for a value too long or a byte that names nothing, and the host is told why.
    const std::size_t before = out.size();
    const BarcodeRefusal why = LayQrCode(barcode, rect, out);
    if (refused) *refused = why;
    double drawnMM = 0;
    if (output && out.size() > before &&
        FitOnOutput(std::get<BarsItem>(out.back()), *output, fits, drawnMM) == 0)
      out.pop_back();
    return rect;
  }
  const BarcodeSymbol symbol = EncodeBarcode(barcode.BarType, barcode.Text);
  if (refused) *refused = symbol.Refusal;
  if (barcode.AutoWidth) {
    const int positions = symbol.Valid ? symbol.CharacterPositions : 0;
    rect.W = std::max(barcode.CharWidth, 1) * positions * kMMPerPixel;
  }
  const int total = symbol.TotalWidth();
  if (!symbol.Valid || total <= 0 || rect.W <= 0 || rect.H <= 0) return rect;
  const double unit = rect.W / total;  // millimetres per half-module

  const FontMetrics fm = metrics.Metrics(kBarcodeTextFont);
  const double textHeight = LineStep(fm, kBarcodeTextFont);
  const bool text =
      symbol.Placement != TextPlacement::kNone && !symbol.Texts.empty() && textHeight <= rect.H / 2;
  const double bottom = rect.Y + rect.H;
  const double barsBottom = text ? bottom - textHeight : bottom;

  BarsItem bars;
  bars.Grid = {.Unit = unit,
               .UnitsPerModule = kHalfModulesPerModule,
               .Left = rect.X,
               .Top = rect.Y,
               .Columns = total,
               .Rows = 0,
               .Field = rect,
               // On a device the symbol rarely fills the field: it keeps its left edge.
               .Align = taLeftJustify};
  bars.Bars.reserve(symbol.Bars.size());
  double x = rect.X + symbol.QuietLeft * unit;
  for (std::size_t i = 0; i < symbol.Widths.size(); ++i) {
    const double w = symbol.Widths[i] * unit;
    if (i % 2 == 0) {
      const BarKind kind = i / 2 < symbol.Bars.size() ? symbol.Bars[i / 2] : BarKind::kNormal;
      double top = rect.Y, end = barsBottom;
      if (kind == BarKind::kGuard && symbol.Placement == TextPlacement::kBetweenGuards)
        end = bottom;
      else if (kind == BarKind::kShort)
        top = end - (end - rect.Y) * kPostnetShortBarRatio;
      bars.Bars.push_back(PageRect{x, top, w, end - top});
    }
    x += w;
  }
  // The symbol's width as the output draws it, against its width as laid.
  double drawnScale = 1;
  if (output) {
    double drawnMM = 0;
    if (FitOnOutput(bars, *output, fits, drawnMM) == 0) return rect;
    if (output->Raster) drawnScale = std::min(1.0, drawnMM / rect.W);
  }
  if (text) {
    const double descent = fm.DescentMM > 0 ? fm.DescentMM : 0.2 * textHeight;
    bars.Texts.reserve(symbol.Texts.size());
    for (const BarcodeText& piece : symbol.Texts) {
      BarsText shown;
      TextItem& item = shown.Line;
      item.Text = ToUtf8(piece.Text);
      shown.Centre = rect.X + (piece.Left + piece.Right) / 2.0 * unit;
      const double width = metrics.Width(kBarcodeTextFont, item.Text);
      if (output && !PieceFits(symbol.Placement, piece, unit * drawnScale, rect.W, width)) {
        // Digits over the bars or past the field would be misread: none at all.
        fits.DigitsLeftOut = true;
        bars.Texts.clear();
        break;
      }
      item.X = shown.Centre - width / 2;
      item.Baseline = bottom - descent;
      item.Clip = rect;
      item.Font = kBarcodeTextFont;
      bars.Texts.push_back(std::move(shown));
    }
  }
  out.emplace_back(std::move(bars));
  return rect;
}

}  // namespace kolvex
