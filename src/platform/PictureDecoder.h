#pragma once
#include "engine/Picture.h"

namespace kolvex {

// Checks that the bytes are a complete picture of the format and fills in
// its size. Throws KolvexError otherwise.
void DecodePicture(TPicture& picture);

}  // namespace kolvex
