#pragma once
#include <cairo.h>

#include <string>
#include <vector>

#include "engine/Page.h"
#include "platform/posix/CairoPictures.h"
#include "platform/posix/GlyphRun.h"
#include "render/PaperSize.h"

namespace kolvex {

class PangoTextMetrics;

// Turns a context's error into a KolvexError, naming the file written.
void CheckCairoStatus(cairo_status_t status, const std::string& path);

struct PaintOptions {
  // Resolution of the device: the thinnest line is one of its pixels, and
  // pictures are decoded for it.
  double Dpi = 300;
  // Raster output: lines, edges and bars fall on whole pixels, so they come
  // out sharp instead of smeared over two.
  bool SnapToPixels = false;
};

// Draws pages on cairo contexts. Text is shown the way it was measured, so it
// lands where the layout put it. Lines that lie inside their fields are shown
// unclipped, those of one font and colour one after another together.
class CairoPainter {
 public:
  CairoPainter(PangoTextMetrics& fonts, const DocumentTotals& totals, PaintOptions options);

  // The context's user space must be millimetres from the page's top left.
  void Paint(cairo_t* cr, const Page& page);
  // Only the items of the page at those indices, in that order.
  void Paint(cairo_t* cr, const Page& page, const std::vector<std::size_t>& items);

 private:
  void Draw(cairo_t* cr, const PageItem& item);
  void Draw(cairo_t* cr, const TextItem& item);
  // Shows the lines held back to be drawn together.
  void ShowPending(cairo_t* cr);
  // Whether the ink stays so far inside the field that a clip would change nothing.
  bool Inside(const PageRect& ink, const PageRect& clip) const;
  void Draw(cairo_t* cr, const LineItem& item);
  void Draw(cairo_t* cr, const RectItem& item);
  void Draw(cairo_t* cr, const EllipseItem& item);
  void Draw(cairo_t* cr, const ImageItem& item);
  void Draw(cairo_t* cr, const BarsItem& item);

  // Sets up the pen's stroke; false when the pen draws nothing.
  bool SetPen(cairo_t* cr, const PenSpec& pen, double& width) const;
  // Moves a stroke's point onto the pixel grid; along an axis the point is a line's end.
  void Snap(cairo_t* cr, double& x, double& y, double width, bool alongX, bool alongY) const;
  void SnapEdges(cairo_t* cr, PageRect& rect) const;

  PangoTextMetrics& fonts_;
  DocumentTotals totals_;
  PaintOptions options_;
  double pixelMM_;
  CairoPictures pictures_;
  GlyphRun line_;     // the line being drawn
  GlyphRun pending_;  // lines held back, all of pendingColor_
  TColor pendingColor_ = clBlack;
  std::string completed_;  // a line with its total appended
};

}  // namespace kolvex
