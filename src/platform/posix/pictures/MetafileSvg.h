#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/PictureDecoderChecks.h"

namespace kolvex {

// A metafile (WMF or EMF) as an SVG document of its size in screen pixels,
// for the SVG decoder to draw at any size. Throws KolvexError when the
// metafile cannot be read.
std::string MetafileToSvg(PictureKind kind, const std::vector<uint8_t>& bytes);

}  // namespace kolvex
