#pragma once
#include <string>

namespace kolvex {

// Whole-name match with "*", "?" and "[...]" sets; ASCII letters match in
// either case; under a double-byte code page a lead byte and its trail form one character.
class TMask {
 public:
  explicit TMask(const std::string& mask);
  bool Matches(const std::string& name) const;

 private:
  std::string mask_;
};

// Position of the first installed printer whose name matches the mask; -1 when
// the mask is empty, no printer is installed, or none matches.
int IndiceImpresora(const std::string& mask);

}  // namespace kolvex
