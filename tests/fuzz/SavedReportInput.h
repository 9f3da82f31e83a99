#pragma once
// A fuzzer's bytes as a saved report with the right CRC-32 in its last four
// bytes, so that mutations reach the sections instead of stopping at the check.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/SavedReportChecksum.h"
#include "engine/SavedReportFormat.h"

namespace kolvex::fuzz {

inline std::vector<uint8_t> WithChecksum(std::span<const uint8_t> data) {
  std::vector<uint8_t> bytes(data.begin(), data.end());
  if (bytes.size() >= kvx::kChecksumSize) {
    const std::size_t body = bytes.size() - kvx::kChecksumSize;
    const uint32_t crc = Crc32(std::span<const uint8_t>(bytes).first(body));
    for (std::size_t i = 0; i < kvx::kChecksumSize; ++i)
      bytes[body + i] = static_cast<uint8_t>(crc >> (8 * i));
  }
  return bytes;
}

}  // namespace kolvex::fuzz
