#include "engine/BarcodeEncoder.h"

#include "engine/BarcodeSymbologies.h"

namespace kolvex {

namespace {

BarcodeSymbol EncodeSymbology(TBarType type, std::string_view text) {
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

}  // namespace

BarcodeSymbol EncodeBarcode(TBarType type, std::string_view text) {
  if (text.empty()) return {};
  BarcodeSymbol symbol = EncodeSymbology(type, text);
  // A value given and not drawn always has a reason for the host.
  if (!symbol.Valid && symbol.Refusal == BarcodeRefusal::kNone && !IsQrCode(type))
    symbol.Refusal = BarcodeRefusal::kOther;
  return symbol;
}

int CharacterPositions(TBarType type, std::string_view text) {
  return EncodeBarcode(type, text).CharacterPositions;
}

}  // namespace kolvex
