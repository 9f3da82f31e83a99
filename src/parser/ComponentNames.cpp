#include "parser/ComponentNames.h"

#include "engine/KolvexError.h"
#include "model/RepDef.h"

namespace kolvex {

NombreLeido LeaNombre(ReaderState& state) {
  state.SigToken();
  return NombreLeido{state.Token(), state.Line(), state.Column()};
}

bool NombreEnUso(const TQRep& report, const std::string& name) {
  if (name.empty()) return false;
  for (const auto& component : report.Components())
    if (component->Name() == name) return true;
  return false;
}

void AsigneNombre(ReaderState& state, TComponent& component, const NombreLeido& name) {
  try {
    component.SetName(name.text);
  } catch (const KolvexError& e) {
    state.Fail(ReadNote::NamingError, e.what(), name.line, name.column);
  }
}

}  // namespace kolvex
