#pragma once
#include <vector>

#include "engine/Controls.h"
#include "engine/Page.h"

namespace kolvex {

// A pen of the definition (device pixels, read as screen pixels at 96 dpi)
// as the page draws it. A width below one pixel is one pixel.
PenSpec PenOf(const TPen& pen);

// What a shape draws over rect, the field's rectangle on the page: filled
// rectangle or ellipse outlined with the pen, a line through the middle, or
// two lines along opposite edges. A psClear pen draws no line; psInsideFrame
// is solid and stays within rect (for outlines the painter sees to it).
void LayShape(const TQRShape& shape, const PageRect& rect, std::vector<PageItem>& out);

// The picture at its own size at the top left, centred with Center, or
// filling rect with Stretch (which wins over Center); never outside rect.
void LayImage(const TQRImage& image, const PageRect& rect, std::vector<PageItem>& out);

}  // namespace kolvex
