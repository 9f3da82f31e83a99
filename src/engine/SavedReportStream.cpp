/*
 * Feeds a report's bytes through one buffer and folds each consumed byte into a running CRC, in
 * order. Reads first copy or view bytes without moving, then Consume advances the position and the
 * CRC together. Skipping takes the same path, so skipped bytes count in the checksum too.
 */
#include "engine/SavedReportStream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

#include "engine/SavedReportBytes.h"
#include "engine/SavedReportChecksum.h"
#include "engine/SavedReportEnvelope.h"

namespace kolvex {
namespace {

constexpr std::size_t kMaxVarintBytes = 10;

}  // namespace

std::size_t AllocatableBytes(uint64_t count) {
  if (count > std::numeric_limits<std::size_t>::max()) throw std::bad_alloc();
  return static_cast<std::size_t>(count);
}

ReportStream::ReportStream(ReportSource& source, uint64_t end)
    : source_(source), end_(end), buffer_(kBufferBytes) {}

void ReportStream::Restart() {
  position_ = 0;
  crc_ = 0;
  buffered_ = 0;  // read again: the bytes may have changed since
}

std::span<const uint8_t> ReportStream::BufferedAt(uint64_t at) {
  if (at < bufferStart_ || at >= bufferStart_ + buffered_) {
    // Stops at end_, so bytes beyond it are never buffered here. The caller must pass an offset
    // before end_.
    const auto want = static_cast<std::size_t>(std::min<uint64_t>(buffer_.size(), end_ - at));
    // Emptied before the read, so that a throw leaves no stale bytes marked as valid.
    buffered_ = 0;
    bufferStart_ = at;
    const std::size_t got = source_.ReadAt(at, std::span(buffer_).first(want));
    if (got < want) ThrowChecksumMismatch();
    buffered_ = got;
  }
  const auto from = static_cast<std::size_t>(at - bufferStart_);
  return std::span<const uint8_t>(buffer_).subspan(from, buffered_ - from);
}

void ReportStream::CopyTo(std::span<uint8_t> into) {
  uint64_t at = position_;
  std::size_t done = 0;
  while (done < into.size()) {
    const std::size_t rest = into.size() - done;
    const bool buffered = at >= bufferStart_ && at < bufferStart_ + buffered_;
    // Buffered bytes are used up first. For 100000 bytes with 10000 buffered, those are copied,
    // then the other 90000, more than the 65536 of the buffer, are read directly.
    if (!buffered && rest >= buffer_.size()) {
      // Past the buffer's size, straight into place.
      if (source_.ReadAt(at, into.subspan(done)) < rest) ThrowChecksumMismatch();
      return;
    }
    const std::span<const uint8_t> bytes = BufferedAt(at);
    const std::size_t take = std::min(rest, bytes.size());
    std::memcpy(into.data() + done, bytes.data(), take);
    done += take;
    at += take;
  }
}

void ReportStream::Consume(std::span<const uint8_t> bytes) {
  crc_ = Crc32(bytes, crc_);
  position_ += bytes.size();
}

uint64_t ReportStream::Varint() {
  // The primitives' own decoding, on the bytes up to the end.
  std::array<uint8_t, kMaxVarintBytes> bytes{};
  const std::span<uint8_t> ahead =
      std::span(bytes).first(static_cast<std::size_t>(std::min<uint64_t>(bytes.size(), Left())));
  CopyTo(ahead);
  ByteReader reader(ahead);
  const uint64_t value = reader.Varint();
  // Only the bytes the number took are consumed: 300 takes two, so the other eight of ten copied
  // stay unread.
  Consume(ahead.first(ahead.size() - reader.Remaining()));
  return value;
}

std::span<const uint8_t> ReportStream::Bytes(uint64_t count, std::vector<uint8_t>& into) {
  // Checked before the resize, so a damaged length cannot ask for more memory than the bytes left.
  if (count > Left()) ThrowCorruptReport("una longitud sale del archivo");
  into.resize(AllocatableBytes(count));
  CopyTo(into);
  Consume(into);
  return into;
}

void ReportStream::Skip(uint64_t count) {
  if (count > Left()) ThrowCorruptReport("una longitud sale del archivo");
  const uint64_t stop = position_ + count;
  while (position_ < stop) {
    const std::span<const uint8_t> bytes = BufferedAt(position_);
    Consume(
        bytes.first(static_cast<std::size_t>(std::min<uint64_t>(bytes.size(), stop - position_))));
  }
}

}  // namespace kolvex
