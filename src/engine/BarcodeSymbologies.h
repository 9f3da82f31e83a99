#pragma once
#include <string_view>

#include "engine/BarcodeEncoder.h"

namespace kolvex {

// One encoder per symbology family; each answers an invalid symbol for a value
// that its standard cannot encode.
BarcodeSymbol EncodeCode39(std::string_view text, bool withCheck);
BarcodeSymbol EncodeCode128(std::string_view text);
BarcodeSymbol EncodeEan13(std::string_view text);
BarcodeSymbol EncodeEan8(std::string_view text);
BarcodeSymbol EncodeUpcA(std::string_view text);
BarcodeSymbol EncodeInterleaved2of5(std::string_view text, bool withCheck);
BarcodeSymbol EncodePostnet(std::string_view text);

}  // namespace kolvex
