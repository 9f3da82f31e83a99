#include "engine/LayoutGraphics.h"

#include <algorithm>

#include "engine/Units.h"

namespace kolvex {

PenSpec PenOf(const TPen& pen) {
  PenSpec result;
  result.Style = pen.Style;
  result.WidthMM = std::max(pen.Width, 1) * kMMPerPixel;
  result.Color = pen.Color;
  return result;
}

namespace {

// Edge lines of an inside-frame pen run half a pen width inside the bounds,
// so that the whole stroke stays within them.
PageRect Inset(const PageRect& r, double by) {
  const double dx = std::min(by, r.W / 2), dy = std::min(by, r.H / 2);
  return PageRect{r.X + dx, r.Y + dy, r.W - 2 * dx, r.H - 2 * dy};
}

}  // namespace

void LayShape(const TQRShape& shape, const PageRect& rect, std::vector<PageItem>& out) {
  // Rectangles and ellipses keep the pen as it is: the painter strokes an
  // inside-frame outline within the bounds at the device's own pen width.
  const PenSpec pen = PenOf(shape.Pen);
  PenSpec linePen = pen;
  if (linePen.Style == psInsideFrame) linePen.Style = psSolid;
  const PageRect edge = pen.Style == psInsideFrame ? Inset(rect, pen.WidthMM / 2) : rect;
  auto line = [&](double x1, double y1, double x2, double y2) {
    if (pen.Style != psClear) out.emplace_back(LineItem{x1, y1, x2, y2, linePen});
  };
  switch (shape.Shape) {
    case qrsCircle:
      out.emplace_back(EllipseItem{rect, pen, true, shape.BrushColor});
      break;
    case qrsVertLine: {
      const double x = rect.X + rect.W / 2;
      line(x, rect.Y, x, rect.Y + rect.H);
      break;
    }
    case qrsHorLine: {
      const double y = rect.Y + rect.H / 2;
      line(rect.X, y, rect.X + rect.W, y);
      break;
    }
    case qrsTopAndBottom:
      line(rect.X, edge.Y, rect.X + rect.W, edge.Y);
      line(rect.X, edge.Y + edge.H, rect.X + rect.W, edge.Y + edge.H);
      break;
    case qrsRightAndLeft:
      line(edge.X, rect.Y, edge.X, rect.Y + rect.H);
      line(edge.X + edge.W, rect.Y, edge.X + edge.W, rect.Y + rect.H);
      break;
    default:  // rectangle; no keyword gives the rounded one
      out.emplace_back(RectItem{rect, pen, true, shape.BrushColor});
      break;
  }
}

void LayImage(const TQRImage& image, const PageRect& rect, std::vector<PageItem>& out) {
  const auto& picture = image.Picture;
  if (!picture || picture->Width <= 0 || picture->Height <= 0) return;
  const double w = picture->Width * kMMPerPixel, h = picture->Height * kMMPerPixel;
  PageRect dest{rect.X, rect.Y, w, h};
  if (image.Stretch) {
    dest = rect;
  } else if (image.Center) {
    dest.X = rect.X + (rect.W - w) / 2;
    dest.Y = rect.Y + (rect.H - h) / 2;
  }
  out.emplace_back(ImageItem{dest, rect, picture});
}

}  // namespace kolvex
