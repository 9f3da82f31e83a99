#include "engine/Component.h"

#include "engine/KolvexError.h"

namespace kolvex {
namespace {

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool IsValidIdent(const std::string& name) {
  if (name.empty() || !IsIdentStart(name[0])) return false;
  for (char c : name)
    if (!IsIdentChar(c)) return false;
  return true;
}

void TComponent::SetName(const std::string& name) {
  if (name == name_) return;
  if (!name.empty()) {
    if (!IsValidIdent(name))
      throw KolvexError("ERROR: \"" + name + "\" no es un nombre de componente valido");
    if (owner_) {
      for (const auto& sibling : owner_->Components())
        if (sibling.get() != this && SameIgnoringCase(sibling->Name(), name))
          throw KolvexError("ERROR: Ya existe un componente llamado " + name);
    }
  }
  name_ = name;
}

}  // namespace kolvex
