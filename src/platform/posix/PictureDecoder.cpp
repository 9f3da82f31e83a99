#include "platform/PictureDecoder.h"

#include "engine/KolvexError.h"

namespace kolvex {

void DecodePicture(TPicture&) { throw KolvexError("ERROR: Imagen no soportada"); }  // stub

}  // namespace kolvex
