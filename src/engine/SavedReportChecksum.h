#pragma once
#include <cstdint>
#include <span>

namespace kolvex {

// CRC-32 as in zlib and PNG (reflected polynomial 0xEDB88320): it finds every
// burst of damage up to 32 bits and almost any other. `before` is the CRC
// of the bytes preceding these, for a file checked a piece at a time.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t before = 0);

}  // namespace kolvex
