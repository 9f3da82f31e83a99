/*
 * Turns a paper size in millimetres into the media name CUPS knows it by, throwing for a size it
 * cannot name.
 */
#include "platform/posix/CupsPrintJobMedia.h"

#include <cups/cups.h>

#include <cmath>

#include "engine/KolvexError.h"

namespace kolvex {

std::string PwgMediaName(double widthMM, double lengthMM) {
  // CUPS measures media in hundredths of millimetres.
  const double width = std::round(widthMM * 100), length = std::round(lengthMM * 100);
  constexpr double kLargest = 1e7;  // 100 m, far beyond any printer
  // Negated as a whole so that a NaN, which fails every comparison, is refused too; 80 mm passes
  // as 8000.
  if (!(width >= 1 && length >= 1 && width <= kLargest && length <= kLargest))
    throw KolvexError("ERROR: Tamano de papel no valido para imprimir");
  const pwg_media_t* media = pwgMediaForSize(static_cast<int>(width), static_cast<int>(length));
  if (!media || !media->pwg) throw KolvexError("ERROR: Tamano de papel no valido para imprimir");
  return media->pwg;
}

}  // namespace kolvex
