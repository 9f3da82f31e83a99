#pragma once
// Pages that every painter must draw to the same pixels, with the places to
// look at: the cairo painter's tests (PaintPngTest) and GDI's
// (tests/win32/gdi) read the same tables.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Page.h"

namespace kolvex::testing {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

inline TextItem MakeText(std::string text, double x, double baseline, PageRect clip,
                         PageFont font = {"Arial", 10, 0}) {
  TextItem item;
  item.Text = std::move(text);
  item.X = x;
  item.Baseline = baseline;
  item.Clip = clip;
  item.Font = std::move(font);
  return item;
}

inline PenSpec Pen(TPenStyle style = psSolid, double widthMM = 0.1, TColor color = clBlack) {
  return {style, widthMM, color};
}

// 254 dpi: ten pixels to the millimetre, pixel n covers [n/10, (n+1)/10) mm.
constexpr double kTenPixelsPerMM = 254;

// 40 x 30 mm: 400 x 300 pixels at kTenPixelsPerMM.
inline Page SmallPage() {
  Page page;
  page.WidthMM = 40;
  page.LengthMM = 30;
  return page;
}

// A pixel and the colour (0xRRGGBB) it must have.
struct Probe {
  const char* What;
  int X, Y;
  uint32_t Rgb;
};

// Outlines, fills, lines, an ellipse and bars, at kTenPixelsPerMM.
inline Page ShapesPage() {
  Page page = SmallPage();
  page.Items.push_back(RectItem{{10, 10, 20, 10}, Pen(), true, clWhite});
  page.Items.push_back(RectItem{{2, 2, 5, 5}, Pen(psClear), true, 0x0000FF});  // red, no outline
  page.Items.push_back(LineItem{5, 25, 35, 25, Pen()});
  page.Items.push_back(LineItem{0, 28, 40, 28, Pen(psClear)});
  page.Items.push_back(EllipseItem{{25, 2, 10, 6}, Pen(psSolid, 0.3, 0x00FF00), true, 0xFF0000});
  page.Items.push_back(BarsItem{{{30, 20, 0.5, 4}, {31, 20, 0.2, 4}}, clBlack, {}, {}});
  return page;
}

inline const std::vector<Probe>& ShapesProbes() {
  static const std::vector<Probe> probes = {
      {"rectangle's left edge", 100, 150, kBlack},
      {"rectangle's right edge", 300, 150, kBlack},
      {"rectangle's top edge", 200, 100, kBlack},
      {"rectangle's bottom edge", 200, 200, kBlack},
      {"inside the rectangle", 150, 150, kWhite},
      {"beside the rectangle", 98, 150, kWhite},
      {"red fill, BGR colour", 40, 40, 0xFF0000},
      {"red fill's first column", 20, 40, 0xFF0000},
      {"red fill's last column", 69, 40, 0xFF0000},
      {"left of the red fill", 19, 40, kWhite},
      {"right of the red fill", 70, 40, kWhite},
      {"below the red fill", 40, 70, kWhite},
      {"line through y = 25", 200, 250, kBlack},
      {"line's first pixel", 50, 250, kBlack},
      {"before the line", 48, 250, kWhite},
      {"above the line", 200, 248, kWhite},
      {"below the line", 200, 252, kWhite},
      {"clear pen draws nothing", 200, 280, kWhite},
      {"ellipse's centre, blue fill", 300, 50, 0x0000FF},
      {"ellipse's bounding corner", 252, 22, kWhite},
      {"ellipse's outline", 300, 20, 0x00FF00},
      {"first bar", 302, 220, kBlack},
      {"between the bars", 307, 220, kWhite},
      {"second bar", 311, 220, kBlack},
      {"below the bars", 302, 241, kWhite},
  };
  return probes;
}

}  // namespace kolvex::testing
