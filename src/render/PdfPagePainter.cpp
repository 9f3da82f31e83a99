#include "render/PdfPagePainter.h"

#include <algorithm>
#include <cmath>
#include <span>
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

bool IsEmpty(const PageRect& rect) { return !(rect.W > 0) || !(rect.H > 0); }

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

const std::string& PdfPagePainter::Paint(const Page& page) {
  out_.clear();
  lengthMM_ = page.LengthMM;
  for (const PageItem& item : page.Items) std::visit([&](const auto& it) { Draw(it); }, item);
  return out_;
}

void PdfPagePainter::Number(double value) {
  AppendPdfNumber(out_, value);
  out_ += ' ';
}

void PdfPagePainter::X(double mm) { Number(mm * kPointsPerMM); }
void PdfPagePainter::Y(double mm) { Number((lengthMM_ - mm) * kPointsPerMM); }

void PdfPagePainter::Point(double xMM, double yMM) {
  X(xMM);
  Y(yMM);
}

void PdfPagePainter::Rect(const PageRect& rect) {
  Point(rect.X, rect.Y + rect.H);
  Number(rect.W * kPointsPerMM);
  Number(rect.H * kPointsPerMM);
  out_ += "re ";
}

void PdfPagePainter::Color(TColor color, bool stroke) {
  Number((color & 0xFF) / 255.0);
  Number(((color >> 8) & 0xFF) / 255.0);
  Number(((color >> 16) & 0xFF) / 255.0);
  out_ += stroke ? "RG\n" : "rg\n";
}

bool PdfPagePainter::Pen(const PenSpec& pen, double& widthMM) {
  if (pen.Style == psClear) return false;
  widthMM = std::isfinite(pen.WidthMM) ? std::max(pen.WidthMM, kThinnestMM) : kThinnestMM;
  Number(widthMM * kPointsPerMM);
  out_ += "w 0 J 0 j ";
  const std::span<const double> pattern = PenDashPattern(pen.Style);
  out_ += '[';
  const double unit = std::max(widthMM, kMMPerPixel);
  for (double dash : pattern) Number(dash * unit * kPointsPerMM);
  out_ += "] 0 d ";
  Color(pen.Color, true);
  return true;
}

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
  const ShownLine shown = LineToShow(item, totals_, platform_.Metrics(), completed_);
  if (shown.Text.empty()) return;
  const double x = shown.X;
  const std::string_view text = shown.Text;
  const std::shared_ptr<const TrueTypeFont> face = platform_.Face(item.Font);
  if (!face)
    throw KolvexError("ERROR: No se puede incluir la fuente " + item.Font.Family + " en el PDF");
  const std::string& name = fonts_.Name(face);

  units_.clear();
  AppendUtf16(text, units_);
  platform_.Advances(item.Font, units_, advances_);
  if (advances_.size() != units_.size()) advances_.resize(units_.size(), 0);

  out_ += "q ";
  Rect(item.Clip);
  out_.append("W n\nBT /").append(name).append(" ");
  Number(item.Font.SizePt);
  out_ += "Tf ";
  Color(item.Color, false);
  // A style the face has not is made up as GDI makes it up: bold by
  // thickening the outlines, italic by slanting them.
  const TrueTypeFont::FaceMetrics& m = face->Metrics();
  if ((item.Font.Style & fsBold) && !m.Bold) {
    Color(item.Color, true);
    Number(item.Font.SizePt * kSyntheticBoldStroke);
    out_ += "w 2 Tr ";
  }
  const bool slanted = (item.Font.Style & fsItalic) && !m.Italic && m.ItalicAngle == 0;
  out_ += slanted ? "1 0 0.2 1 " : "1 0 0 1 ";
  Point(x, item.Baseline);
  out_ += "Tm [<";
  // Each glyph where the layout's advances put it: the difference from the
  // face's own advance follows it, in thousandths of the font size.
  const double sizeMM = item.Font.SizePt / kPointsPerMM;
  const double emUnits = face->UnitsPerEm();
  double lineMM = 0;
  for (std::size_t u = 0; u < units_.size();) {
    char32_t c = units_[u];
    std::size_t taken = 1;
    if (c >= 0xD800 && c < 0xDC00 && u + 1 < units_.size() && units_[u + 1] >= 0xDC00 &&
        units_[u + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units_[u + 1] - 0xDC00);
      taken = 2;
    }
    const uint16_t glyph = face->GlyphFor(c);
    fonts_.Use(*face, glyph, c);
    for (int shift = 12; shift >= 0; shift -= 4) out_ += kHex[(glyph >> shift) & 0xF];
    double advanceMM = 0;
    for (std::size_t k = 0; k < taken; ++k) advanceMM += advances_[u + k];
    lineMM += advanceMM;
    u += taken;
    const double adjust = (face->Advance(glyph) / emUnits - advanceMM / sizeMM) * 1000;
    if (std::abs(adjust) >= 0.01 && u < units_.size()) {
      out_ += "> ";
      Number(adjust);
      out_ += '<';
    }
  }
  out_ += ">] TJ ET\n";
  // Lines under and through the text, as the face places them.
  auto stroke = [&](int position, int thickness) {
    const double thick = std::max(thickness / emUnits * sizeMM, kThinnestMM);
    const double y = item.Baseline - position / emUnits * sizeMM;
    Rect({x, y - thick / 2, lineMM, thick});
    out_ += "f\n";
  };
  if (item.Font.Style & (fsUnderline | fsStrikeOut)) Color(item.Color, false);
  if (item.Font.Style & fsUnderline) stroke(m.UnderlinePosition, m.UnderlineThickness);
  if (item.Font.Style & fsStrikeOut) stroke(m.StrikeoutPosition, m.StrikeoutSize);
  out_ += "Q\n";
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
    Color(item.Color, false);
    for (const PageRect& bar : item.Bars)
      if (!IsEmpty(bar)) Rect(bar);
    out_ += "f Q\n";
  }
  for (const BarsText& text : item.Texts) Draw(text.Line);
}

}  // namespace kolvex
