#pragma once
#include <cstdint>

namespace kolvex {

enum TBarType : uint8_t {
  btCode39 = 0,
  btCode39wCheck = 1,
  btEAN13 = 2,
  btEAN8 = 3,
  btCode128 = 4,
  btITF = 5,
  btITFwCheck = 6,
  btPostnet = 7,
  btUPCA = 8,
  // QR code at error correction level L, M, Q or H: an extension of the language.
  btQRL = 9,
  btQRM = 10,
  btQRQ = 11,
  btQRH = 12,
};

constexpr bool IsQrCode(TBarType type) { return type >= btQRL && type <= btQRH; }

}  // namespace kolvex
