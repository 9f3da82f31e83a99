// The linear barcode encoders: the first byte picks the symbology, the rest is
// the text. A symbol is either refused or well formed, and agrees with the
// character count that AutoWidth uses.
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/BarcodeEncoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kolvex;
  if (size == 0) return 0;
  const auto type = static_cast<TBarType>(data[0] % (btUPCA + 1));
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const BarcodeSymbol symbol = EncodeBarcode(type, text);
  KOLVEX_FUZZ_CHECK(CharacterPositions(type, text) ==
                    (symbol.Valid ? symbol.CharacterPositions : 0));
  if (!symbol.Valid) return 0;
  KOLVEX_FUZZ_CHECK(symbol.Widths.size() % 2 == 1);
  KOLVEX_FUZZ_CHECK(symbol.Bars.size() == (symbol.Widths.size() + 1) / 2);
  for (uint8_t width : symbol.Widths) KOLVEX_FUZZ_CHECK(width > 0);
  KOLVEX_FUZZ_CHECK(symbol.QuietLeft >= 0 && symbol.QuietRight >= 0);
  int bars = 0;
  for (uint8_t width : symbol.Widths) bars += width;
  KOLVEX_FUZZ_CHECK(symbol.BarsWidth() == bars);
  KOLVEX_FUZZ_CHECK(symbol.TotalWidth() == bars + symbol.QuietLeft + symbol.QuietRight);
  for (const BarcodeText& piece : symbol.Texts)
    KOLVEX_FUZZ_CHECK(piece.Left <= piece.Right && piece.Left >= 0 &&
                      piece.Right <= symbol.TotalWidth());
  KOLVEX_FUZZ_CHECK(symbol.CharacterPositions > 0);
  return 0;
}
