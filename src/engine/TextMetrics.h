#pragma once
#include <string>
#include <string_view>

#include "engine/Page.h"

namespace kolvex {

struct FontMetrics {
  double AscentMM = 0;
  double DescentMM = 0;
  double LineHeightMM = 0;  // distance between baselines of two lines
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
};

}  // namespace kolvex
