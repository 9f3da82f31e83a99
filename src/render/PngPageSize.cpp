/*
 * Turns a page's millimetres into whole pixels at the resolution and throws, giving both figures,
 * when they pass the limits on width or on total pixels.
 */
#include "render/PngPageSize.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/KolvexError.h"
#include "engine/Units.h"

namespace kolvex {

void CheckPngPageSize(double widthMM, double lengthMM, double dpi) {
  constexpr double kMaxWidthPixels = 32767;
  const double scale = dpi / kMMPerInch;
  const double width = std::ceil(widthMM * scale);
  const double length = std::ceil(lengthMM * scale);
  if (width <= kMaxWidthPixels && width * length <= kMaxPngPagePixels) return;
  // Capped at 1e18 because a double beyond the range of long long has no defined conversion to it.
  auto whole = [](double n) { return std::to_string(static_cast<long long>(std::min(n, 1e18))); };
  throw KolvexError("ERROR: La pagina es demasiado grande para un PNG de " +
                    std::to_string(static_cast<int>(dpi)) + " ppp: " + whole(width) + " x " +
                    whole(length) + " pixeles; caben 32767 de ancho y 2147483648 en total");
}

}  // namespace kolvex
