#pragma once
#include <string>

#include "engine/Bands.h"
#include "engine/Controls.h"
#include "model/RepDef.h"
#include "parser/ComponentNames.h"
#include "parser/ReaderState.h"

namespace kolvex {

// Reads one field statement into the band; called at "CAMPO", returns at the
// next "CAMPO" or "BANDA" or at the end of the file. A name in use creates no
// field and returns right after the kind.
void LeaCampo(TQRep& report, TQRBand& band, ReaderState& state);

// The kind at the current token; consumes it only when it is a kind keyword.
ControlKind LeaTipoCampo(ReaderState& state);

// Creates a text, system data or constant text field and reads its attributes.
void LeaCampoTexto(TQRep& report, TQRBand& band, const NombreLeido& name, ControlKind kind,
                   ReaderState& state);

TAlignment LeaJustificacion(ReaderState& state);  // left when not recognised
// Turns on the flags that HORIZONTAL and VERTICAL name; never turns one off.
void LeaExpande(ReaderState& state, bool& horizontal, bool& vertical);
bool LeaPartir(ReaderState& state);  // word wrapping: always off
void LeaDatoSistema(ReaderState& state, TQRSysData& field);
std::string LeaConstante(ReaderState& state);  // the expression: a string literal

// What the field statement shares among all kinds.

// A control owned by the report, named and attached to the band. A rejected
// name ends reading and leaves the control unattached.
template <class Control>
Control& CreeCampo(TQRep& report, TQRBand& band, const NombreLeido& name, ReaderState& state) {
  Control& control = report.Create<Control>();
  AsigneNombre(state, control, name);
  control.SetParent(&band);
  return control;
}

// The statement goes on until the next field, the next band or the end.
bool FinCampo(const ReaderState& state);

// ALTO, ANCHO and MARGEN, which every kind takes; false, reading nothing,
// when the current token is none of them.
bool LeaAtributoPosicion(TQRep& report, TQRPrintable& field, ReaderState& state);

// Skips a token that the field's kind does not take.
void SalteAtributoCampo(ReaderState& state);

}  // namespace kolvex
