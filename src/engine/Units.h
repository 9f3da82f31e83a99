#pragma once
#include <string>

namespace kolvex {

// Values match the order of the definition language's MEDIDA table.
enum class TQRUnit { MM = 0, Inches = 1, Pixels = 2, Characters = 3, Native = 4 };

// All lengths are held in millimetres; a unit only converts at the boundary.
// Pixels are screen pixels, 96 to the inch. Characters are cells of a
// 10-pitch, 6-lines-per-inch grid. Native is a tenth of a millimetre.
double ToMM(double value, TQRUnit unit, bool vertical = false);

// A length or size as messages show it: at most two decimals, a full stop
// whatever the locale, no trailing zeros ("82", "65.17").
std::string LengthText(double value);

constexpr double kMMPerInch = 25.4;
constexpr double kMMPerPixel = kMMPerInch / 96.0;
constexpr double kPointsPerMM = 72.0 / kMMPerInch;

}  // namespace kolvex
