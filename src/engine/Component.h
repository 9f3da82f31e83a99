#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kolvex {

// The engine's ownership tree: an owner destroys what it owns. Names follow
// the naming rule: empty or an identifier, and unique, regardless of letter
// case, among the components of one owner.
class TComponent {
 public:
  explicit TComponent(TComponent* owner = nullptr) : owner_(owner) {}
  virtual ~TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  // Throws KolvexError when the name breaks the naming rule; the old name stays.
  void SetName(const std::string& name);

  TComponent* Owner() const { return owner_; }
  const std::vector<std::unique_ptr<TComponent>>& Components() const { return owned_; }
  // The owned component whose name equals this one regardless of letter case, or none.
  TComponent* FindComponent(const std::string& name) const;

  // Creates a component owned by this one.
  template <class T, class... Args>
  T& Create(Args&&... args) {
    auto p = std::make_unique<T>(this, std::forward<Args>(args)...);
    T& ref = *p;
    owned_.push_back(std::move(p));
    return ref;
  }

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<std::unique_ptr<TComponent>> owned_;
  // Owned components by their name in capitals, so naming stays linear in the report's size.
  std::unordered_map<std::string, TComponent*> names_;
};

bool IsValidIdent(const std::string& name);

}  // namespace kolvex
