/*
 * Gives components names that are unique within their owner, ignoring ASCII letter case. SetName
 * checks a name and files it in the owner's index under its capitals, and FindComponent looks it
 * up by the same key. Unnamed components are absent from the index.
 */
#include "engine/Component.h"

#include "engine/KolvexError.h"

namespace kolvex {
namespace {

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

std::string Capitals(const std::string& name) {
  std::string up = name;
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return up;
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
      TComponent* other = owner_->FindComponent(name);
      if (other && other != this)
        throw KolvexError("ERROR: Ya existe un componente llamado " + name);
    }
  }
  // Both checks have passed, so a throw leaves name and index untouched. Erasing comes first
  // because renaming Total to TOTAL yields the same key, and the reverse order would remove the
  // new entry.
  if (owner_) {
    if (!name_.empty()) owner_->names_.erase(Capitals(name_));
    if (!name.empty()) owner_->names_[Capitals(name)] = this;
  }
  name_ = name;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  auto it = names_.find(Capitals(name));
  return it == names_.end() ? nullptr : it->second;
}

}  // namespace kolvex
