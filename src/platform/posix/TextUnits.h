#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Units.h"

namespace kolvex {

// Text is set at 72 dpi: a pango point is a typographic point.
constexpr double kMMPerPoint = kMMPerInch / 72.0;

// Pango's unit, 1/1024 of a point at 72 dpi: both Linux measurers count in
// it, so that they agree to the unit.
constexpr int kTextUnitsPerPoint = 1024;

inline double TextUnitsToMM(int64_t units) {
  return static_cast<double>(units) * (kMMPerPoint / kTextUnitsPerPoint);
}

// A font's size in text units. Sizes outside 1-1000 pt make fontconfig and
// cairo misbehave and nothing legible lies beyond; a size that is no number
// is 10 pt.
inline int TextUnitsOfSize(double sizePt) {
  constexpr double kMinSizePt = 1, kMaxSizePt = 1000;
  if (!std::isfinite(sizePt)) sizePt = 10;
  return static_cast<int>(
      std::lround(std::clamp(sizePt, kMinSizePt, kMaxSizePt) * kTextUnitsPerPoint));
}

}  // namespace kolvex
