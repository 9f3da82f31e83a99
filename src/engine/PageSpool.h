#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/CompactPageCodec.h"
#include "engine/PageSource.h"
#include "engine/SystemServices.h"

namespace kolvex {

// Pages kept as they come, in compact form (CompactPageCodec), and read back
// in any order. The bytes stay in memory up to a limit; past it they move to
// a scratch file of the system (SystemScratchFile), so that a document of
// any length takes the same memory: the tables of the codec and an offset
// per page. Without a scratch file they stay in memory.
//
// Every call may come from any thread: each holds the spool's lock while it
// encodes or decodes one page, so a run may append while a window reads.
class PageSpool final : public PageSource {
 public:
  static constexpr std::size_t kDefaultMemoryLimit = std::size_t{16} << 20;
  // Pages in memory lie in blocks of this size, never moved once there: no
  // block of twice the bytes while one grows.
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  // Bytes gathered before each write to the scratch file.
  static constexpr std::size_t kWriteBytes = std::size_t{64} << 10;

  explicit PageSpool(std::size_t memoryLimit = kDefaultMemoryLimit);

  // Throws KolvexError when the scratch file cannot be made or written; the
  // page is kept all the same, and so is every page before it.
  void Append(const Page& page);

  std::size_t Count() const override;
  // Throws KolvexError past the last page or when the scratch file cannot be read.
  void Read(std::size_t index, Page& page) const override;

  struct Usage {
    uint64_t EncodedBytes = 0;    // of every page
    std::size_t MemoryBytes = 0;  // of those held in memory
    bool InScratchFile = false;
  };
  Usage Measure() const;

 private:
  void Keep(std::span<const uint8_t> bytes);
  void WriteOut();

  const std::size_t memoryLimit_;
  mutable std::mutex mutex_;
  mutable CompactPageCodec codec_;
  ByteWriter encoded_;  // the page being appended
  // Where each page begins, and the end of the last: offsets in the file the
  // pages make together, of which the file holds those before fileBytes_.
  std::vector<uint64_t> starts_{0};
  // The bytes from fileBytes_ on; a page lies whole in one block.
  struct Block {
    uint64_t start = 0;
    std::vector<uint8_t> bytes;
  };
  std::vector<Block> blocks_;
  std::size_t memoryBytes_ = 0;
  uint64_t fileBytes_ = 0;
  std::unique_ptr<ScratchFile> file_;
  bool noFile_ = false;  // the system has none: memory it is
  mutable std::vector<uint8_t> read_;
};

}  // namespace kolvex
