#pragma once
// Where a screenshot shows the preview's page: white paper on the grey
// around it, found from the middle of the window outwards.
#include <algorithm>
#include <cmath>

#include "PaintTestTools.h"
#include "ScreenFixture.h"

namespace kolvex::testing {

struct ShownPage {
  bool Found = false;
  int Left = 0, Right = 0, Top = 0;  // screen pixels; Right is the last white column
  double PixelsPerMM = 0;
  int Width() const { return Right - Left + 1; }
};

inline bool White(const PngImage& image, int x, int y) {
  const uint32_t p = image.Pixel(x, y);
  return ((p >> 16) & 0xFF) >= 250 && ((p >> 8) & 0xFF) >= 250 && (p & 0xFF) >= 250;
}

// The paper's margins are white: the row through the window's middle meets
// the paper's edges, and the column just inside its left edge its top.
inline ShownPage FindShownPage(const PngImage& shot, const WindowGeometry& window,
                               double paperWidthMM) {
  ShownPage page;
  if (!shot.Ok() || window.Width <= 0) return page;
  const int middle = std::min(window.Y + window.Height / 2, shot.Height() - 1);
  const int from = std::max(window.X, 0), to = std::min(window.X + window.Width, shot.Width()) - 1;
  int left = -1, right = -1;
  for (int x = from; x <= to; ++x)
    if (White(shot, x, middle)) {
      if (left < 0) left = x;
      right = x;
    }
  if (left < 0 || right - left < 50) return page;
  int top = middle;
  while (top > window.Y && White(shot, left + 2, top - 1)) --top;
  page.Found = true;
  page.Left = left;
  page.Right = right;
  page.Top = top;
  page.PixelsPerMM = page.Width() / paperWidthMM;
  return page;
}

// Share of dark pixels in a rectangle of the paper, in millimetres from its
// top left; the part outside the screenshot counts as not there.
inline double DarkShare(const PngImage& shot, const ShownPage& page, double xMM, double yMM,
                        double widthMM, double heightMM) {
  const int x0 = page.Left + static_cast<int>(std::lround(xMM * page.PixelsPerMM));
  const int y0 = page.Top + static_cast<int>(std::lround(yMM * page.PixelsPerMM));
  const int x1 =
      std::min(x0 + static_cast<int>(std::lround(widthMM * page.PixelsPerMM)), shot.Width());
  const int y1 =
      std::min(y0 + static_cast<int>(std::lround(heightMM * page.PixelsPerMM)), shot.Height());
  int dark = 0, all = 0;
  for (int y = std::max(y0, 0); y < y1; ++y)
    for (int x = std::max(x0, 0); x < x1; ++x) {
      ++all;
      if (shot.Dark(x, y)) ++dark;
    }
  return all ? static_cast<double>(dark) / all : 0;
}

}  // namespace kolvex::testing
