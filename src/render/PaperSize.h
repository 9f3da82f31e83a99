#pragma once
#include "engine/Page.h"

namespace kolvex {

// Throws KolvexError for a page no file format can hold: sheets up to 200
// inches a side, a continuous roll up to a kilometre long.
void CheckPaperSize(const Page& page);
// Whether a page of that size passes CheckPaperSize.
bool PaperSizeFits(double widthMM, double lengthMM);

}  // namespace kolvex
