#pragma once
// libqrencode as a second encoder to compare our QR symbols with, and zbarimg
// as a reader of them.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BarcodeQr.h"

namespace kolvex::testing {

// A symbol as libqrencode makes it.
struct ReferenceQr {
  int Version = 0;
  int Size = 0;
  std::vector<uint8_t> Modules;  // row by row, 1 dark
};

// libqrencode's symbol of the bytes in the segments that we choose for our
// symbol's version, with the same ECI header (none when negative), at version
// or the smallest above it that holds them; none when it refuses.
std::optional<ReferenceQr> QrencodeSymbol(std::string_view bytes, int version, QrLevel level,
                                          int eci = kQrNoEci);

// The mask that a symbol's format information names, read at the places
// around the upper left finder.
int FormatMask(const ReferenceQr& symbol);

// Draws the symbol with its quiet zone, px pixels per module, and reads it
// with zbarimg.
std::optional<std::string> ZbarReadQr(const QrSymbol& symbol, int px = 4);

}  // namespace kolvex::testing
