/*
 * Reads component names together with their place, tests them for use and assigns them.
 */
#include "parser/ComponentNames.h"

#include "engine/KolvexError.h"
#include "model/RepDef.h"

namespace kolvex {

NombreLeido LeaNombre(ReaderState& state) {
  state.SigToken();
  return NombreLeido{state.Token(), state.Line(), state.Column()};
}

bool NombreEnUso(const TQRep& report, const std::string& name) {
  const TComponent* component = report.FindComponent(name);
  // Compared again so that only an exact match counts, however the lookup matches.
  return component && component->Name() == name;
}

void AsigneNombre(ReaderState& state, TComponent& component, const NombreLeido& name) {
  try {
    component.SetName(name.text);
    // Reached only when SetName accepted the name.
    state.NotePlace(component, name.line, name.column);
  } catch (const KolvexError& e) {
    state.Fail(ReadNote::NamingError, e.what(), name.line, name.column);
  }
}

}  // namespace kolvex
