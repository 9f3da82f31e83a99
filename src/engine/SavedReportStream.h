#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/SavedReportSource.h"

namespace kolvex {

// A count of bytes to hold, or std::bad_alloc where this system cannot
// address that many (a 32-bit one).
std::size_t AllocatableBytes(uint64_t count);

// A saved report's bytes read in order up to an end, through a buffer of
// its own, with the CRC-32 of every byte read so far. Reads past the end
// throw the KolvexError the in-memory reads throw (SavedReportBytes.h); a
// source that holds fewer bytes than it measured changed under the reader,
// and throws the checksum's error.
class ReportStream {
 public:
  static constexpr std::size_t kBufferBytes = std::size_t{64} << 10;

  ReportStream(ReportSource& source, uint64_t end);

  // Back to the first byte, the CRC anew, every byte read again from the source.
  void Restart();

  uint64_t Position() const { return position_; }
  uint64_t Left() const { return end_ - position_; }
  uint32_t Crc() const { return crc_; }

  uint64_t Varint();
  // The next `count` bytes, in `into` (reused: it keeps its storage).
  std::span<const uint8_t> Bytes(uint64_t count, std::vector<uint8_t>& into);
  void Skip(uint64_t count);
  void SkipToEnd() { Skip(Left()); }

 private:
  // At least one byte of the buffer from `at` (before the end) on, or throws.
  std::span<const uint8_t> BufferedAt(uint64_t at);
  // The bytes from position_ on, which stays.
  void CopyTo(std::span<uint8_t> into);
  // Past these, into the CRC.
  void Consume(std::span<const uint8_t> bytes);

  ReportSource& source_;
  const uint64_t end_;
  uint64_t position_ = 0;
  uint32_t crc_ = 0;
  std::vector<uint8_t> buffer_;
  uint64_t bufferStart_ = 0;  // the offset of buffer_'s first byte
  std::size_t buffered_ = 0;  // how many of its bytes hold the source's
};

}  // namespace kolvex
