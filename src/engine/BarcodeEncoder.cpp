#include "engine/BarcodeEncoder.h"

#include "engine/BarcodeSymbologies.h"

namespace kolvex {

BarcodeSymbol EncodeBarcode(TBarType type, std::string_view text) {
  if (text.empty()) return {};
  switch (type) {
    case btCode39:
      return EncodeCode39(text, false);
    case btCode39wCheck:
      return EncodeCode39(text, true);
    case btEAN13:
      return EncodeEan13(text);
    case btEAN8:
      return EncodeEan8(text);
    case btCode128:
      return EncodeCode128(text);
    case btITF:
      return EncodeInterleaved2of5(text, false);
    case btITFwCheck:
      return EncodeInterleaved2of5(text, true);
    case btPostnet:
      return EncodePostnet(text);
    case btUPCA:
      return EncodeUpcA(text);
    case btQRL:
    case btQRM:
    case btQRQ:
    case btQRH:
      break;  // a matrix, not bars: LayQrCode draws it
  }
  return {};
}

int CharacterPositions(TBarType type, std::string_view text) {
  return EncodeBarcode(type, text).CharacterPositions;
}

}  // namespace kolvex
