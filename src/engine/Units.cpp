/*
 * Converts lengths to millimetres with one factor per unit; only character cells differ between
 * across and down.
 */
#include "engine/Units.h"

namespace kolvex {
namespace {

double MMPerUnit(TQRUnit unit, bool vertical) {
  switch (unit) {
    case TQRUnit::MM:
      return 1.0;
    case TQRUnit::Inches:
      return kMMPerInch;
    case TQRUnit::Pixels:
      return kMMPerPixel;
    case TQRUnit::Characters:
      // A cell is about 4.23 mm high and 2.54 mm wide.
      return vertical ? kMMPerInch / 6.0 : kMMPerInch / 10.0;
    case TQRUnit::Native:
      return 0.1;
  }
  return 1.0;
}

}  // namespace

double ToMM(double value, TQRUnit unit, bool vertical) { return value * MMPerUnit(unit, vertical); }

}  // namespace kolvex
