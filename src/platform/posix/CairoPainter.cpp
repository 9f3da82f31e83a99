/*
 * Draws a page's items in order, each through the overload for its type, with coordinates in page
 * millimetres. Text whose ink lies well inside its field is only gathered in a pending run of one
 * font and colour. That run is shown before any other kind of item, before text that needs a clip,
 * on a change of font or colour and at the end of the page, so the stacking order stays that of
 * the items. Strokes get their width from SetPen; with SnapToPixels on, points are rounded in
 * device space and converted back. Runs and pictures are reused between calls.
 */
#include "platform/posix/CairoPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <variant>

#include "engine/BarsOnDots.h"
#include "engine/KolvexError.h"
#include "engine/ShownLine.h"
#include "engine/Units.h"
#include "platform/posix/PangoTextMetrics.h"

namespace kolvex {
namespace {

// Red is in the lowest byte, then green, then blue: 0x0000FF gives pure red and 0xFF0000 pure
// blue. Bits above the low 24 are dropped.
void SetColor(cairo_t* cr, TColor color) {
  cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                       ((color >> 16) & 0xFF) / 255.0);
}

// Written as negated comparisons so that a NaN width or height counts as empty, like zero and
// negative ones.
bool IsEmpty(const PageRect& rect) { return !(rect.W > 0) || !(rect.H > 0); }

// Cairo keeps a path in 24.8 fixed point: beyond about eight million device
// units a shape comes out wrapped round, and an arc that large takes time in
// proportion to its size. Such a shape (only a damaged definition or saved
// report holds one) is left out; half the range leaves room for the pen.
bool Drawable(cairo_t* cr, double x0, double y0, double x1, double y1) {
  // 4,194,304 device units; at 300 of them to the inch that is about 355 metres.
  constexpr double kLimit = 1 << 22;
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  // Negated so that NaN, which fails any comparison, is refused along with infinities and large
  // values.
  for (double v : {x0, y0, x1, y1})
    if (!(std::abs(v) <= kLimit)) return false;
  return true;
}

bool Drawable(cairo_t* cr, const PageRect& r) {
  return Drawable(cr, r.X, r.Y, r.X + r.W, r.Y + r.H);
}

// Cairo can only narrow a clip, so callers need a cairo_save before this and a cairo_restore after
// it.
void ClipTo(cairo_t* cr, const PageRect& rect) {
  cairo_rectangle(cr, rect.X, rect.Y, rect.W, rect.H);
  cairo_clip(cr);
}

}  // namespace

// A cairo context keeps its first error and ignores later drawing, so one check after a series of
// calls is enough to catch a failure in any of them.
void CheckCairoStatus(cairo_status_t status, const std::string& path) {
  if (status == CAIRO_STATUS_SUCCESS) return;
  if (status == CAIRO_STATUS_WRITE_ERROR)
    throw KolvexError("ERROR: No se puede escribir el archivo " + path);
  throw KolvexError(std::string("ERROR: No se pudo dibujar el archivo ") + path + ": " +
                    cairo_status_to_string(status));
}

// The fonts are held by reference and must outlive the painter; the totals are copied. At 300 dpi
// pixelMM_ is 25.4 / 300, about 0.085 mm.
CairoPainter::CairoPainter(PangoTextMetrics& fonts, const DocumentTotals& totals,
                           PaintOptions options)
    : fonts_(fonts),
      totals_(totals),
      options_(options),
      pixelMM_(kMMPerInch / options.Dpi),
      pictures_(options.Dpi) {}

// Text may still be held back when the items run out; without the final ShowPending it would end
// up on the next context painted.
void CairoPainter::Paint(cairo_t* cr, const Page& page) {
  for (const PageItem& item : page.Items) Draw(cr, item);
  ShowPending(cr);
}

// The indices are not checked here, so each must be below page.Items.size().
void CairoPainter::Paint(cairo_t* cr, const Page& page, const std::vector<std::size_t>& items) {
  for (std::size_t index : items) Draw(cr, page.Items[index]);
  ShowPending(cr);
}

// Text skips the save and restore because it may only be queued; when it is drawn at once, its
// overload saves the state itself.
void CairoPainter::Draw(cairo_t* cr, const PageItem& item) {
  if (const auto* text = std::get_if<TextItem>(&item)) {
    Draw(cr, *text);
    return;
  }
  ShowPending(cr);  // what comes later is drawn over it
  // The overloads change clip, matrix, dashes and colour freely; this pair keeps those changes
  // from reaching the next item.
  cairo_save(cr);
  std::visit([&](const auto& it) { Draw(cr, it); }, item);
  cairo_restore(cr);
}

void CairoPainter::ShowPending(cairo_t* cr) {
  if (pending_.Empty()) return;
  cairo_save(cr);
  SetColor(cr, pendingColor_);
  pending_.Show(cr);
  cairo_restore(cr);
  pending_.Clear();
}

// Empty ink, such as that of blanks, has nothing to cut. At 300 dpi the raster margin is about
// 0.17 mm, so ink starting 0.1 mm inside the field still goes the clipped way.
bool CairoPainter::Inside(const PageRect& ink, const PageRect& clip) const {
  if (IsEmpty(ink)) return true;
  // On a raster, antialiasing and glyph positions rounded to the pixel
  // reach a pixel or so beyond the outlines; on paper, a hair for rounding.
  const double margin = options_.SnapToPixels ? 2 * pixelMM_ : 0.001;
  return ink.X >= clip.X + margin && ink.Y >= clip.Y + margin &&
         ink.X + ink.W <= clip.X + clip.W - margin && ink.Y + ink.H <= clip.Y + clip.H - margin;
}

// Width is an output, set only when the result is true; callers use it to place the path, since it
// can differ from the pen's own width.
bool CairoPainter::SetPen(cairo_t* cr, const PenSpec& pen, double& width) const {
  if (pen.Style == psClear) return false;
  width = std::isfinite(pen.WidthMM) ? std::max(pen.WidthMM, pixelMM_) : pixelMM_;
  // Whole pixels, at least one: at 300 dpi a 0.3 mm pen is 3.54 pixels and becomes 4, about 0.34
  // mm.
  if (options_.SnapToPixels) width = std::max(1.0, std::round(width / pixelMM_)) * pixelMM_;
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // Dash lengths are multiples of the pen width, with a lower bound on the unit so thin pens keep
  // visible gaps. The array has room for six lengths, so a pattern may hold no more. With an empty
  // pattern the dash is left untouched, which relies on the restore after the previous item.
  std::span<const double> pattern = PenDashPattern(pen.Style);
  if (!pattern.empty()) {
    double unit = std::max(width, kMMPerPixel);
    double dashes[6];
    for (std::size_t i = 0; i < pattern.size(); ++i) dashes[i] = pattern[i] * unit;
    cairo_set_dash(cr, dashes, static_cast<int>(pattern.size()), 0);
  }
  SetColor(cr, pen.Color);
  return true;
}

void CairoPainter::Snap(cairo_t* cr, double& x, double& y, double width, bool alongX,
                        bool alongY) const {
  if (!options_.SnapToPixels) return;
  double w = width, unused = 0;
  // The width is converted along the x axis only, so both axes are taken to have the same scale.
  cairo_user_to_device_distance(cr, &w, &unused);
  bool odd = static_cast<long>(std::lround(std::abs(w))) % 2 == 1;
  // Across the stroke, an odd width is centred on a pixel; along it, the end is on an edge.
  auto across = [odd](double d) { return odd ? std::floor(d) + 0.5 : std::round(d); };
  cairo_user_to_device(cr, &x, &y);
  x = alongX ? std::round(x) : across(x);
  y = alongY ? std::round(y) : across(y);
  cairo_device_to_user(cr, &x, &y);
}

// Edges are rounded one by one rather than as origin and size, so rectangles that share an edge
// still meet. An extent from 10.2 to 10.4 becomes 10 to 11. Device coordinates must grow in the
// same direction as page ones.
void CairoPainter::SnapEdges(cairo_t* cr, PageRect& rect) const {
  if (!options_.SnapToPixels) return;
  double x0 = rect.X, y0 = rect.Y, x1 = rect.X + rect.W, y1 = rect.Y + rect.H;
  cairo_user_to_device(cr, &x0, &y0);
  cairo_user_to_device(cr, &x1, &y1);
  auto edges = [](double& a, double& b) {
    a = std::round(a);
    b = std::max(std::round(b), a + 1);  // nothing thinner than one pixel vanishes
  };
  edges(x0, x1);
  edges(y0, y1);
  cairo_device_to_user(cr, &x0, &y0);
  cairo_device_to_user(cr, &x1, &y1);
  rect = {x0, y0, x1 - x0, y1 - y0};
}

// PlaceGlyphs fills line_ and ink. If it succeeds and the ink is well inside, the line joins the
// pending run; otherwise it is drawn at once under a clip, from line_ or, when placing failed, by
// ShowShapedText.
void CairoPainter::Draw(cairo_t* cr, const TextItem& item) {
  if (IsEmpty(item.Clip)) return;
  const ShownLine shown = LineToShow(item, totals_, fonts_, completed_);
  if (shown.Text.empty()) return;
  const double x = shown.X;
  const std::string_view text = shown.Text;
  PageRect ink;
  const bool placed = fonts_.PlaceGlyphs(item.Font, text, x, item.Baseline, line_, ink);
  if (placed && Inside(ink, item.Clip)) {
    if (!pending_.Empty() && (pending_.Font() != line_.Font() || pendingColor_ != item.Color))
      ShowPending(cr);
    if (pending_.Empty()) pending_.Clear(line_.Font());
    pending_.Append(line_);
    pendingColor_ = item.Color;
    return;
  }
  // Earlier held text has to go first, or it would later be painted over this line.
  ShowPending(cr);
  cairo_save(cr);
  ClipTo(cr, item.Clip);
  SetColor(cr, item.Color);
  if (placed)
    line_.Show(cr);
  else
    fonts_.ShowShapedText(cr, item.Font, text, x, item.Baseline);
  cairo_restore(cr);
}

void CairoPainter::Draw(cairo_t* cr, const LineItem& item) {
  double width;
  if (!SetPen(cr, item.Pen, width)) return;
  double x1 = item.X1, y1 = item.Y1, x2 = item.X2, y2 = item.Y2;
  if (!Drawable(cr, x1, y1, x2, y2)) return;
  bool horizontal = y1 == y2, vertical = x1 == x2;
  if (horizontal || vertical) {  // a slanted line has no pixel grid to fall on
    // A horizontal line one pixel wide from device point (10.3, 20.4) starts at (10, 20.5): it
    // fills pixel row 20 exactly and begins on a pixel edge.
    Snap(cr, x1, y1, width, horizontal, vertical);
    Snap(cr, x2, y2, width, horizontal, vertical);
  }
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

void CairoPainter::Draw(cairo_t* cr, const RectItem& item) {
  if (IsEmpty(item.Rect) || !Drawable(cr, item.Rect)) return;
  if (item.Filled) {
    PageRect fill = item.Rect;
    // The fill ends on pixel edges and is painted before the outline, so the stroke covers its
    // rim.
    SnapEdges(cr, fill);
    SetColor(cr, item.Fill);
    cairo_rectangle(cr, fill.X, fill.Y, fill.W, fill.H);
    cairo_fill(cr);
  }
  double width;
  if (!SetPen(cr, item.Pen, width)) return;
  PageRect outline = PenStrokeBounds(item.Rect, item.Pen, width);
  double x0 = outline.X, y0 = outline.Y, x1 = outline.X + outline.W, y1 = outline.Y + outline.H;
  // Two sides meet at each corner, so both coordinates are placed across the stroke.
  Snap(cr, x0, y0, width, false, false);
  Snap(cr, x1, y1, width, false, false);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_stroke(cr);
}

void CairoPainter::Draw(cairo_t* cr, const EllipseItem& item) {
  // A unit circle is built under a scaled matrix. The path survives the restore because cairo does
  // not save it with the state. Width and height must be above zero, as a zero scale puts the
  // context in a lasting error state.
  auto ellipse = [cr](const PageRect& r) {
    cairo_save(cr);
    cairo_translate(cr, r.X + r.W / 2, r.Y + r.H / 2);
    cairo_scale(cr, r.W / 2, r.H / 2);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    cairo_restore(cr);  // stroked in page space, so the pen keeps its width all round
  };
  if (IsEmpty(item.Rect) || !Drawable(cr, item.Rect)) return;
  if (item.Filled) {
    ellipse(item.Rect);
    SetColor(cr, item.Fill);
    cairo_fill(cr);
  }
  double width;
  if (!SetPen(cr, item.Pen, width)) return;
  PageRect outline = PenStrokeBounds(item.Rect, item.Pen, width);
  if (IsEmpty(outline) || !Drawable(cr, outline)) return;
  ellipse(outline);
  cairo_stroke(cr);
}

void CairoPainter::Draw(cairo_t* cr, const ImageItem& item) {
  if (!item.Picture || IsEmpty(item.Dest) || IsEmpty(item.Clip)) return;
  cairo_surface_t* surface = pictures_.Surface(item.Picture, item.Dest);
  int width = cairo_image_surface_get_width(surface);
  int height = cairo_image_surface_get_height(surface);
  // Clipped before the matrix changes, because Clip is in page millimetres.
  ClipTo(cr, item.Clip);
  cairo_translate(cr, item.Dest.X, item.Dest.Y);
  // From here one unit is one surface pixel: 400 pixels across 50 mm gives a scale of 0.125.
  cairo_scale(cr, item.Dest.W / width, item.Dest.H / height);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);  // no faded edges
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
}

void CairoPainter::Draw(cairo_t* cr, const BarsItem& item) {
  SetColor(cr, item.Color);
  std::vector<double> shifts(item.Texts.size(), 0.0);
  if (options_.SnapToPixels) {
    // Whole pixels per module, drawn in device space.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Only scale and offset are passed on, so the page must not be rotated or skewed.
    const BarsInDots dots = PlaceBarsOnDots(item, {m.xx, m.yy, m.x0, m.y0});
    cairo_save(cr);
    cairo_identity_matrix(cr);
    for (const DotRect& bar : dots.Bars)
      cairo_rectangle(cr, static_cast<double>(bar.X), static_cast<double>(bar.Y),
                      static_cast<double>(bar.W), static_cast<double>(bar.H));
    cairo_fill(cr);
    cairo_restore(cr);
    shifts = dots.TextShifts;
  } else {
    for (const PageRect& bar : item.Bars)
      if (!IsEmpty(bar)) cairo_rectangle(cr, bar.X, bar.Y, bar.W, bar.H);
    cairo_fill(cr);
  }
  // Captions move with their bars: shifts has one entry per text, in page units, all zero when
  // nothing is snapped. The copy leaves the page's own item unchanged.
  for (std::size_t i = 0; i < item.Texts.size(); ++i) {
    TextItem line = item.Texts[i].Line;
    line.X += shifts[i];
    Draw(cr, line);
  }
  ShowPending(cr);
}

}  // namespace kolvex
