#pragma once
#include <cstdint>

#include "parser/ReaderState.h"

namespace kolvex {

class TQRep;

// Reads the report statements, and from the first BANDA on the bands, to the
// end of the file.
void LeaReporte(TQRep& report, ReaderState& state);

// Reads a printer name mask and gives the index of the first installed printer
// that matches it, -1 when none does; always consumes the mask.
int32_t LeaImpresora(ReaderState& state);

}  // namespace kolvex
