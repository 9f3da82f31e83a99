#pragma once
#include "engine/Bands.h"
#include "engine/Controls.h"
#include "parser/ComponentNames.h"
#include "parser/ReaderState.h"

namespace kolvex {

class TQRep;

// Creates a shape, barcode or image field and reads its attributes; returns
// at the next "CAMPO" or "BANDA" or at the end of the file.
void LeaCampoGrafico(TQRep& report, TQRBand& band, const NombreLeido& name, ControlKind kind,
                     ReaderState& state);

// TIPO's value: exactly one token is consumed, recognised or not.
void LeaTipoFigura(ReaderState& state, TQRShape& shape);
void LeaTipoBarras(ReaderState& state, TBarCode& barcode);

// Style, width and colour, each optional, in that order.
TPen LeaPluma(ReaderState& state);
// The style at the current token: solid when not recognised.
TPenStyle LeaEstiloPluma(ReaderState& state);

}  // namespace kolvex
