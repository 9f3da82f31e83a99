#pragma once
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

namespace kolvex {

// Where a saved report's bytes are read from: bytes in memory, or a file
// read a piece at a time so that it is never held whole.
class ReportSource {
 public:
  virtual ~ReportSource() = default;
  // Every byte there is, as measured when the source was made.
  virtual uint64_t Size() const = 0;
  // Copies the bytes from `offset` on into `into`; returns how many, fewer
  // than asked only when there are no more.
  virtual std::size_t ReadAt(uint64_t offset, std::span<uint8_t> into) = 0;
};

class MemoryReportSource final : public ReportSource {
 public:
  explicit MemoryReportSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(uint64_t offset, std::span<uint8_t> into) override;

 private:
  std::span<const uint8_t> bytes_;
};

// An open binary stream; `path` names the file in the errors. Throws
// KolvexError when the stream cannot be measured or read.
class StreamReportSource final : public ReportSource {
 public:
  StreamReportSource(std::istream& in, std::string path);
  uint64_t Size() const override { return size_; }
  std::size_t ReadAt(uint64_t offset, std::span<uint8_t> into) override;

 private:
  [[noreturn]] void ThrowUnreadable() const;

  std::istream& in_;
  const std::string path_;
  uint64_t size_ = 0;
  uint64_t at_ = 0;  // where the stream stands, so reads in order never seek
};

}  // namespace kolvex
