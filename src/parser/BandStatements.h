#pragma once
#include <string_view>

#include "engine/Bands.h"
#include "parser/ReaderState.h"

namespace kolvex {

class TQRep;

// Reads one band statement and its fields; called at "BANDA", returns at the
// next "BANDA" or at the end of the file.
void LeaBanda(TQRep& report, ReaderState& state);

// The kind at the current token; consumes it only when it is a kind keyword.
TQRBandType LeaTipoBanda(ReaderState& state);

// Reads a band name and finds an earlier band of exactly that name; none when
// there is no such band.
TQRBand* LeaRefBanda(TQRep& report, ReaderState& state);

// Turns on the flags that COLUMNA and PAGINA name; never turns one off.
void LeaAvance(ReaderState& state, bool& column, bool& page);

// A keyword that acts on a band when it comes before the band's first field.
bool EsAtributoBanda(std::string_view token);

}  // namespace kolvex
