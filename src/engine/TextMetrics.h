#pragma once
#include <string>
#include <string_view>

#include "engine/Page.h"

namespace kolvex {

struct FontMetrics {
  double AscentMM = 0;
  double DescentMM = 0;
  double LineHeightMM = 0;  // distance between baselines of two lines
  // How far the font's highest and lowest glyphs reach above and below the
  // baseline (the face's box: past the ascent for the accented capitals of
  // some faces); 0 where the font does not say.
  double InkAboveMM = 0;
  double InkBelowMM = 0;
  // How far glyphs may reach left of their origin and right of their
  // advance (the face's least side bearings, an italic's overhang); 0 where
  // none does or the font does not say.
  double InkLeftMM = 0;
  double InkRightMM = 0;
};

// Layout measures text only through this, so every painter draws the same
// lines at the same places. The face files and pango on Linux, GDI on Win32, a
// fixed-pitch fake in tests.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual FontMetrics Metrics(const PageFont& font) = 0;
  virtual double Width(const PageFont& font, std::string_view utf8) = 0;
  // The family the system prints the font in when it has neither that
  // family nor one made to its measures (Liberation Sans for Arial); empty
  // when it has. Asked once per family and run, never per value.
  virtual std::string StandIn(const PageFont& /*font*/) { return {}; }
  // The box the line's glyphs ink, drawn from the left end of its baseline:
  // millimetres, y down (a glyph above the baseline has a negative Y); W and
  // H 0 for a line that inks nothing. Asked only of lines that may be cut,
  // so it may cost more than Width.
  virtual PageRect Ink(const PageFont& font, std::string_view utf8) = 0;
};

}  // namespace kolvex
