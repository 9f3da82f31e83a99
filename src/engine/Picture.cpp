/*
 * Builds the one-line error text for a picture that could not be used, from its source and the
 * reason.
 */
#include "engine/Picture.h"

#include <string_view>

namespace kolvex {

std::string DamagedPictureText(const std::string& source, const std::string& reason) {
  std::string_view why = reason;
  if (why.rfind("ERROR: ", 0) == 0) why.remove_prefix(7);
  // One line: a decoder's own text may hold line breaks.
  std::string line;
  // A run of control characters becomes one space, and none at the start: "a\r\nb" gives "a b".
  for (char c : why) {
    const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    if (!control)
      line.push_back(c);
    else if (!line.empty() && line.back() != ' ')
      line.push_back(' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return "ERROR: Imagen danada: " +
         (source.empty() ? std::string("(imagen sin archivo)") : source) + " (" + line + ")";
}

}  // namespace kolvex
