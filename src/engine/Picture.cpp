#include "engine/Picture.h"

#include <string_view>

namespace kolvex {

std::string DamagedPictureText(const std::string& source, const std::string& reason) {
  std::string_view why = reason;
  if (why.rfind("ERROR: ", 0) == 0) why.remove_prefix(7);
  return "ERROR: Imagen danada: " + (source.empty() ? std::string("(sin nombre)") : source) +
         " (" + std::string(why) + ")";
}

}  // namespace kolvex
