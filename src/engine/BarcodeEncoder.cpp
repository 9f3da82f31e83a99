#include "engine/BarcodeEncoder.h"

#include "engine/BarcodeSymbologies.h"
#include "engine/TextEncoding.h"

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

std::size_t RefusedCharacter(TBarType type, std::string_view text) {
  std::string scratch;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = CharacterLength(text, at);
    const std::string_view character = text.substr(at, length);
    // Each encoder tests its characters before the length: alone, a
    // character it has no code for is refused for that.
    const bool refused =
        IsQrCode(type) ? !ToUtf8Exactly(character, scratch)
                       : EncodeSymbology(type, character).Refusal == BarcodeRefusal::kCharacter;
    if (refused) return at;
    at += length;
  }
  return std::string_view::npos;
}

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
