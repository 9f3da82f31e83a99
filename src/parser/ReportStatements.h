#pragma once
#include <string>

#include "parser/ReaderState.h"

namespace kolvex {

class TQRep;

// Reads the report statements, and from the first BANDA on the bands, to the
// end of the file.
void LeaReporte(TQRep& report, ReaderState& state);

// Reads a printer name mask, as written; always consumes it.
std::string LeaImpresora(ReaderState& state);

}  // namespace kolvex
