/*
 * Walks a page's items in order and appends PDF operators to one string, converting millimetres
 * from the top into points from the bottom. Texts leave their text object open so that the next
 * one can continue it, while state_ mirrors what the reader has set; the other items close it and
 * wrap their changes in q and Q, which keeps state_ true. Paint and PaintText both return a
 * reference to the same buffer, so a result has to be used or copied before the next call.
 */
#include "render/PdfPagePainter.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/KolvexError.h"
#include "engine/ShownLine.h"
#include "engine/TextMetrics.h"
#include "engine/Units.h"
#include "engine/Utf8.h"
#include "render/PdfFontSet.h"
#include "render/PdfImageSet.h"
#include "render/PdfObjectWriter.h"
#include "render/PdfPlatform.h"
#include "render/TrueTypeFont.h"

namespace kolvex {
namespace {

// The thinnest line: one dot of a 300-dpi printer.
constexpr double kThinnestMM = kMMPerInch / 300;
// The outline's width, in font sizes, that makes a regular face look bold.
constexpr double kSyntheticBoldStroke = 0.03;
// Control points of a quarter ellipse drawn with one Bezier curve.
constexpr double kKappa = 0.5522847498;

// Negated comparisons, so a NaN size counts as empty.
bool IsEmpty(const PageRect& rect) { return !(rect.W > 0) || !(rect.H > 0); }

}  // namespace

void PdfPagePainter::Begin(double pageLengthMM) {
  out_.clear();
  lengthMM_ = pageLengthMM;
  inText_ = false;
  // A page starts with the reader's defaults: fill rendering matches Render 0, while the -1 values
  // force the first font, colour and width to be written.
  state_ = TextState{};
}

const std::string& PdfPagePainter::Paint(const Page& page) {
  Begin(page.LengthMM);
  for (const PageItem& item : page.Items)
    std::visit(
        [&](const auto& it) {
          // Path and image operators are not allowed between BT and ET.
          if constexpr (!std::is_same_v<std::decay_t<decltype(it)>, TextItem>) EndText();
          Draw(it);
        },
        item);
  EndText();
  return out_;
}

const std::string& PdfPagePainter::PaintText(const TextItem& item, double pageLengthMM) {
  Begin(pageLengthMM);
  // A form draws in the state its page is in where it is named: set it all.
  state_.Render = -1;
  // The totals are as known as they will be: a total still unknown shows nothing.
  DeferFn defer = std::exchange(defer_, nullptr);
  Draw(item);
  defer_ = std::move(defer);
  EndText();
  return out_;
}

void PdfPagePainter::EndText() {
  if (!inText_) return;
  out_ += "ET\n";
  inText_ = false;
}

void PdfPagePainter::Number(double value) {
  AppendPdfNumber(out_, value);
  out_ += ' ';
}

void PdfPagePainter::X(double mm) { Number(mm * kPointsPerMM); }
// On a 297 mm page, a point 20 mm from the top is 277 mm from the bottom, about 785.2 points.
void PdfPagePainter::Y(double mm) { Number((lengthMM_ - mm) * kPointsPerMM); }

void PdfPagePainter::Point(double xMM, double yMM) {
  X(xMM);
  Y(yMM);
}

void PdfPagePainter::Rect(const PageRect& rect) {
  // The re operator starts at the lower left corner, which is the rectangle's bottom edge in page
  // coordinates. The caller adds the operator that fills, strokes or clips.
  Point(rect.X, rect.Y + rect.H);
  Number(rect.W * kPointsPerMM);
  Number(rect.H * kPointsPerMM);
  out_ += "re ";
}

void PdfPagePainter::Color(TColor color, bool stroke) {
  // Red is in the low byte: 0xFF8000 gives "0 0.502 1".
  Number((color & 0xFF) / 255.0);
  Number(((color >> 8) & 0xFF) / 255.0);
  Number(((color >> 16) & 0xFF) / 255.0);
  out_ += stroke ? "RG\n" : "rg\n";
}

// Returns false for a clear pen, writing nothing and leaving widthMM unset. Otherwise it changes
// the width, dashes and stroke colour without telling state_, so callers enclose it in q and Q.
bool PdfPagePainter::Pen(const PenSpec& pen, double& widthMM) {
  if (pen.Style == psClear) return false;
  widthMM = std::isfinite(pen.WidthMM) ? std::max(pen.WidthMM, kThinnestMM) : kThinnestMM;
  Number(widthMM * kPointsPerMM);
  out_ += "w 0 J 0 j ";
  const std::span<const double> pattern = PenDashPattern(pen.Style);
  out_ += '[';
  // Dashes scale with the pen but no further down than one pixel, so a hairline's pattern does not
  // shrink with its width.
  const double unit = std::max(widthMM, kMMPerPixel);
  for (double dash : pattern) Number(dash * unit * kPointsPerMM);
  out_ += "] 0 d ";
  Color(pen.Color, true);
  return true;
}

// Adds a closed path of four curves, one a quarter, beginning at the rightmost point. With a
// radius of 10 the control points lie 5.52 along the tangent from each end of a curve.
void PdfPagePainter::Ellipse(const PageRect& r) {
  const double cx = r.X + r.W / 2, cy = r.Y + r.H / 2, rx = r.W / 2, ry = r.H / 2;
  const double kx = rx * kKappa, ky = ry * kKappa;
  Point(cx + rx, cy);
  out_ += "m ";
  auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    Point(x1, y1);
    Point(x2, y2);
    Point(x3, y3);
    out_ += "c ";
  };
  curve(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  curve(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  curve(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  curve(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  out_ += "h ";
}

void PdfPagePainter::Draw(const TextItem& item) {
  if (IsEmpty(item.Clip) || !(item.Font.SizePt > 0) || !std::isfinite(item.Font.SizePt)) return;
  // A total without a value yet is drawn as a form. The Do operator restores the graphics state
  // afterwards, so state_ still holds for the next text.
  if (item.Deferred != DeferredValue::None && defer_ &&
      DeferredText(item.Deferred, totals_).empty()) {
    EndText();
    out_.append("/").append(defer_(item, lengthMM_)).append(" Do\n");
    return;
  }
  const ShownLine shown = LineToShow(item, totals_, platform_.Metrics(), completed_);
  if (shown.Text.empty()) return;
  const double x = shown.X;
  // Texts come in runs of one font.
  if (!face_ || !(faceFont_ == item.Font)) {
    std::shared_ptr<const TrueTypeFont> face = platform_.Face(item.Font);
    if (!face)
      throw KolvexError("ERROR: No se puede incluir la fuente " + item.Font.Family + " en el PDF");
    faceSlot_ = fonts_.Slot(face);
    // Set after the face and its slot were obtained, so a throw above leaves the cached font, face
    // and slot matching each other.
    face_ = std::move(face);
    faceFont_ = item.Font;
  }
  const TrueTypeFont* const face = face_.get();
  const std::size_t slot = faceSlot_;

  units_.clear();
  AppendUtf16(shown.Text, units_);
  platform_.Advances(item.Font, units_, advances_);
  // The loop below reads one advance for each unit; missing ones count as zero.
  if (advances_.size() != units_.size()) advances_.resize(units_.size(), 0);

  // The glyphs, where the layout's advances put them, and the box they ink.
  // Each glyph is written at the face's own advance while that stays within
  // half a thousandth of an em of where the layout put it; an adjustment, in
  // those thousandths, brings it back. The string's bytes gather in `run`
  // on their way to glyphRun_.
  const double sizeMM = item.Font.SizePt / kPointsPerMM;
  const double emUnits = face->UnitsPerEm(), scale = sizeMM / emUnits;
  glyphRun_.clear();
  char run[256];
  std::size_t used = 0;
  double drawn = 0;  // thousandths of an em from the line's left end
  double lineMM = 0;
  double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
  for (std::size_t u = 0; u < units_.size();) {
    char32_t c;
    const std::size_t taken = Utf16CodePoint(units_, u, c);
    const uint16_t glyph = fonts_.Glyph(slot, c);
    const TrueTypeFont::GlyphBox& box = face->Box(glyph);
    // Blank glyphs such as the space do not widen the box. Font heights grow upwards and page
    // positions downwards, hence the minus signs.
    if (box.XMax > box.XMin || box.YMax > box.YMin) {
      left = std::min(left, lineMM + box.XMin * scale);
      right = std::max(right, lineMM + box.XMax * scale);
      top = std::min(top, -box.YMax * scale);
      bottom = std::max(bottom, -box.YMin * scale);
    }
    if (u > 0) {
      // TJ subtracts its numbers from the position. If the face's advances reach 1000 and the
      // layout says 997.6, the drift is 2.4: a 2 is written, drawn falls to 998, and the 0.4 left
      // over counts towards the next glyph, so errors do not build up.
      const double drift = drawn - lineMM / sizeMM * 1000;
      if (std::abs(drift) >= 0.5) {
        const double adjust = std::round(drift);
        glyphRun_.append(run, std::exchange(used, 0)).append(") ");
        AppendPdfNumber(glyphRun_, adjust);
        glyphRun_ += " (";
        drawn -= adjust;
      }
    }
    // A glyph takes up to four bytes, two with an escape each, so that much room must be left.
    if (used > sizeof run - 4) glyphRun_.append(run, std::exchange(used, 0));
    for (const char byte : {static_cast<char>(glyph >> 8), static_cast<char>(glyph & 0xFF)}) {
      if (byte == '(' || byte == ')' || byte == '\\') run[used++] = '\\';
      if (byte == '\r') {
        run[used++] = '\\';
        run[used++] = 'r';
        continue;
      }
      run[used++] = byte;
    }
    drawn += face->Advance(glyph) / emUnits * 1000;
    // A surrogate pair is one glyph but two units, and both advances belong to it.
    for (std::size_t k = 0; k < taken; ++k) lineMM += advances_[u + k];
    u += taken;
  }
  glyphRun_.append(run, used);

  // A style the face has not is made up as GDI makes it up: bold by
  // thickening the outlines, italic by slanting them.
  const TrueTypeFont::FaceMetrics& m = face->Metrics();
  const bool syntheticBold = (item.Font.Style & fsBold) && !m.Bold;
  const bool slanted = (item.Font.Style & fsItalic) && !m.Italic && m.ItalicAngle == 0;
  const double strokePt = item.Font.SizePt * kSyntheticBoldStroke;
  // The stroke is centred on the outline, so half of it falls outside: at 10 pt it is 0.3 pt wide
  // and adds 0.15 pt a side. The slant shifts ink sideways by a fifth of its height. Both are
  // allowed for on all four sides.
  double grow = syntheticBold ? strokePt / kPointsPerMM / 2 : 0;
  if (slanted) grow += 0.2 * std::max(std::abs(top), std::abs(bottom));
  constexpr double kSlackMM = 1e-6;
  const bool inside =
      left == INFINITY || (x + left - grow >= item.Clip.X - kSlackMM &&
                           x + right + grow <= item.Clip.X + item.Clip.W + kSlackMM &&
                           item.Baseline + top - grow >= item.Clip.Y - kSlackMM &&
                           item.Baseline + bottom + grow <= item.Clip.Y + item.Clip.H + kSlackMM);
  // Q brings back the reader's earlier font, colours and widths, so the matching copy is kept to
  // restore with it at the end.
  const TextState outer = state_;
  if (!inside) {
    EndText();
    out_ += "q ";
    Rect(item.Clip);
    out_ += "W n\n";
  }
  if (!inText_) {
    out_ += "BT\n";
    inText_ = true;
    state_.HasLine = false;  // every text object starts at the identity
  }
  // Font, colours and rendering mode outlast ET, so they are compared even when a new text object
  // was just opened.
  if (state_.FontSlot != slot || state_.SizePt != item.Font.SizePt) {
    out_.append("/").append(fonts_.ResourceName(slot)).append(" ");
    Number(item.Font.SizePt);
    out_ += "Tf ";
    state_.FontSlot = slot;
    state_.SizePt = item.Font.SizePt;
  }
  if (state_.Fill != static_cast<int64_t>(item.Color)) {
    Color(item.Color, false);
    state_.Fill = item.Color;
  }
  if (syntheticBold) {
    if (state_.Stroke != static_cast<int64_t>(item.Color)) {
      Color(item.Color, true);
      state_.Stroke = item.Color;
    }
    if (state_.LineWidth != strokePt) {
      Number(strokePt);
      out_ += "w ";
      state_.LineWidth = strokePt;
    }
  }
  const int render = syntheticBold ? 2 : 0;
  if (state_.Render != render) {
    out_ += render ? "2 Tr " : "0 Tr ";
    state_.Render = render;
  }
  // Upright lines move from the last one's start: the moves of a table's
  // rows repeat, and compress to little.
  const double xPt = RoundedPdfNumber(x * kPointsPerMM);
  const double yPt = RoundedPdfNumber((lengthMM_ - item.Baseline) * kPointsPerMM);
  // Td moves within the current matrix and keeps its slant, so a slanted line, or the one after
  // it, sets the whole matrix.
  if (slanted || state_.Slanted || !state_.HasLine) {
    out_ += slanted ? "1 0 0.2 1 " : "1 0 0 1 ";
    Number(xPt);
    Number(yPt);
    out_ += "Tm ";
  } else {
    Number(xPt - state_.LineX);
    Number(yPt - state_.LineY);
    out_ += "Td ";
  }
  state_.HasLine = true;
  state_.Slanted = slanted;
  state_.LineX = xPt;
  state_.LineY = yPt;
  out_.append("[(").append(glyphRun_).append(")] TJ\n");
  // Lines under and through the text, as the face places them.
  auto stroke = [&](int position, int thickness) {
    const double thick = std::max(thickness / emUnits * sizeMM, kThinnestMM);
    // Positions are measured upwards from the baseline: -200 in an em of 2000 at 4 mm lands 0.4 mm
    // below it. The bar is centred there and filled with the text's own colour, which is still
    // set.
    const double y = item.Baseline - position / emUnits * sizeMM;
    Rect({x, y - thick / 2, lineMM, thick});
    out_ += "f\n";
  };
  if (item.Font.Style & (fsUnderline | fsStrikeOut)) EndText();
  if (item.Font.Style & fsUnderline) stroke(m.UnderlinePosition, m.UnderlineThickness);
  if (item.Font.Style & fsStrikeOut) stroke(m.StrikeoutPosition, m.StrikeoutSize);
  if (!inside) {
    EndText();
    out_ += "Q\n";
    state_ = outer;
  }
}

void PdfPagePainter::Draw(const LineItem& item) {
  out_ += "q ";
  double width;
  if (Pen(item.Pen, width)) {
    Point(item.X1, item.Y1);
    out_ += "m ";
    Point(item.X2, item.Y2);
    out_ += "l S ";
  }
  out_ += "Q\n";
}

void PdfPagePainter::Draw(const RectItem& item) {
  if (IsEmpty(item.Rect)) return;
  out_ += "q ";
  if (item.Filled) {
    Color(item.Fill, false);
    Rect(item.Rect);
    out_ += "f ";
  }
  double width;
  if (Pen(item.Pen, width)) {
    // Pen has to run first, because the bounds depend on the width it settled on, not the one in
    // the item.
    Rect(PenStrokeBounds(item.Rect, item.Pen, width));
    out_ += "S ";
  }
  out_ += "Q\n";
}

void PdfPagePainter::Draw(const EllipseItem& item) {
  if (IsEmpty(item.Rect)) return;
  out_ += "q ";
  if (item.Filled) {
    Color(item.Fill, false);
    Ellipse(item.Rect);
    out_ += "f ";
  }
  double width;
  if (Pen(item.Pen, width)) {
    const PageRect outline = PenStrokeBounds(item.Rect, item.Pen, width);
    if (!IsEmpty(outline)) {
      Ellipse(outline);
      out_ += "S ";
    }
  }
  out_ += "Q\n";
}

void PdfPagePainter::Draw(const ImageItem& item) {
  if (!item.Picture || IsEmpty(item.Dest) || IsEmpty(item.Clip)) return;
  const std::string& name = images_.Name(item.Picture, item.Dest);
  out_ += "q ";
  Rect(item.Clip);
  // The clip is set before cm, while coordinates are still those of the page. An image fills the
  // unit square, so the matrix scales it to Dest and moves its lower left corner into place.
  out_ += "W n ";
  Number(item.Dest.W * kPointsPerMM);
  out_ += "0 0 ";
  Number(item.Dest.H * kPointsPerMM);
  Point(item.Dest.X, item.Dest.Y + item.Dest.H);
  out_.append("cm /").append(name).append(" Do Q\n");
}

void PdfPagePainter::Draw(const BarsItem& item) {
  // Vector: the bars as laid out.
  if (!std::all_of(item.Bars.begin(), item.Bars.end(), IsEmpty)) {
    out_ += "q ";
    // All bars form one path with one fill. The colour is undone by Q, so the fill remembered in
    // state_ still holds for the texts drawn next.
    Color(item.Color, false);
    for (const PageRect& bar : item.Bars)
      if (!IsEmpty(bar)) Rect(bar);
    out_ += "f Q\n";
  }
  for (const BarsText& text : item.Texts) Draw(text.Line);
}

}  // namespace kolvex
