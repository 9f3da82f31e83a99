#pragma once
#include <string>

#include "engine/Component.h"
#include "parser/ReaderState.h"

namespace kolvex {

class TQRep;

// A band or field name as read, with its place for notes.
struct NombreLeido {
  std::string text;
  int line = 1, column = 1;
};

// Reads the next token as a name, whatever the token is.
NombreLeido LeaNombre(ReaderState& state);

// A band or field of the report has exactly this name, letter case included;
// never for an empty name.
bool NombreEnUso(const TQRep& report, const std::string& name);

// Gives the component its name; a name the naming rule rejects ends reading
// with the engine's error.
void AsigneNombre(ReaderState& state, TComponent& component, const NombreLeido& name);

}  // namespace kolvex
