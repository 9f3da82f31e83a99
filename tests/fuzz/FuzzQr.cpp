// The QR encoder: the first byte picks the level, the mask and the ECI header,
// the rest is the data. A symbol is refused only when the data cannot fit
// version 40, and is otherwise a whole matrix with its finder patterns.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/BarcodeQr.h"

namespace {

// The 7 x 7 finder pattern with its corner at (x, y): dark ring, light ring, dark core.
bool FinderAt(const kolvex::QrSymbol& symbol, int x0, int y0) {
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      const int ring = std::max(std::abs(x - 3), std::abs(y - 3));
      if (symbol.Dark(x0 + x, y0 + y) != (ring != 2)) return false;
    }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kolvex;
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  const auto level = static_cast<QrLevel>(choice & 3);
  QrOptions options;
  options.Mask = (choice >> 2 & 1) ? (choice >> 3 & 7) : kQrAutoMask;
  if (choice & 0x40) options.Eci = kQrEciUtf8;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const QrSymbol symbol = EncodeQr(bytes, level, options);
  // Version 40 holds this many bytes in byte mode alone, at L, M, Q and H; two
  // bytes less leave room for the ECI header.
  constexpr std::array<std::size_t, 4> kByteCapacity = {2953, 2331, 1663, 1273};
  if (!symbol.Valid) {
    KOLVEX_FUZZ_CHECK(bytes.size() + 2 > kByteCapacity[static_cast<int>(level)]);
    return 0;
  }
  KOLVEX_FUZZ_CHECK(symbol.Version >= kQrMinVersion && symbol.Version <= kQrMaxVersion);
  KOLVEX_FUZZ_CHECK(symbol.Size == 17 + 4 * symbol.Version);
  KOLVEX_FUZZ_CHECK(symbol.Modules.size() == static_cast<std::size_t>(symbol.Size) * symbol.Size);
  KOLVEX_FUZZ_CHECK(symbol.Level == level);
  KOLVEX_FUZZ_CHECK(options.Mask == kQrAutoMask ? symbol.Mask >= 0 && symbol.Mask <= 7
                                                : symbol.Mask == options.Mask);
  const int far = symbol.Size - 7;
  KOLVEX_FUZZ_CHECK(FinderAt(symbol, 0, 0) && FinderAt(symbol, far, 0) && FinderAt(symbol, 0, far));
  return 0;
}
