#pragma once
#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

#include "engine/Page.h"

namespace kolvex {

// The face fontconfig gives for a font, asked for as pango asks for it
// (family, weight, slant, width, size at 72 dpi, Spanish), so that both name
// the same face of the same file.
struct FontconfigFace {
  std::string File;  // empty when fontconfig has no face at all
  int Index = 0;     // the face in a collection
  std::string Family;
  double PixelSize = 0;  // what the face is scaled to, in points
  // Drawn bolder or slanted by the renderer, or an instance of a variable
  // face: its advances are not the file's.
  bool Transformed = false;
  // Of a family other than the one asked for and the ones fontconfig's
  // configuration binds to it (the metric aliases: Liberation Sans for
  // Arial): a font that is not installed. Never for a generic family.
  bool StandIn = false;
  // The characters pango takes from this face rather than from a fallback.
  std::shared_ptr<FcCharSet> Characters;
};

FontconfigFace MatchFontconfigFace(const PageFont& font);

}  // namespace kolvex
