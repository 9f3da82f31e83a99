/*
 * Numbers the barcode kinds explicitly, from 0 to 8, in one byte.
 */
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
};

}  // namespace kolvex
