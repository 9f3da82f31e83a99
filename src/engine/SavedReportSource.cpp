/*
 * Copies byte ranges of a report out of memory or out of an open stream. Both reads return a short
 * count at the end of the data rather than throwing; the stream version throws only when seeking
 * or reading fails.
 */
#include "engine/SavedReportSource.h"

#include <algorithm>
#include <cstring>
#include <istream>

#include "engine/KolvexError.h"

namespace kolvex {

std::size_t MemoryReportSource::ReadAt(uint64_t offset, std::span<uint8_t> into) {
  // Checked before the subtraction below, which would wrap. With 10 bytes held, offset 8 and room
  // for 5, the count is 2.
  if (into.empty() || offset >= bytes_.size()) return 0;
  const std::size_t count =
      static_cast<std::size_t>(std::min<uint64_t>(into.size(), bytes_.size() - offset));
  std::memcpy(into.data(), bytes_.data() + offset, count);
  return count;
}

StreamReportSource::StreamReportSource(std::istream& in, std::string path)
    : in_(in), path_(std::move(path)) {
  in_.seekg(0, std::ios::end);
  const std::streamoff end = in_.tellg();
  if (!in_ || end < 0) ThrowUnreadable();
  size_ = static_cast<uint64_t>(end);
  // Back to offset 0, where at_ starts, so a first read there needs no seek.
  in_.seekg(0, std::ios::beg);
  if (!in_) ThrowUnreadable();
}

std::size_t StreamReportSource::ReadAt(uint64_t offset, std::span<uint8_t> into) {
  if (into.empty()) return 0;
  if (offset != at_) {
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    if (!in_) ThrowUnreadable();
    at_ = offset;
  }
  in_.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
  if (in_.bad()) ThrowUnreadable();
  const auto count = static_cast<std::size_t>(in_.gcount());
  if (!in_) in_.clear();  // at the end: the next read is asked anew
  at_ += count;
  return count;
}

void StreamReportSource::ThrowUnreadable() const {
  throw KolvexError("ERROR: No se puede leer el informe guardado: " + path_);
}

}  // namespace kolvex
