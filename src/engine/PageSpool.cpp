/*
 * Encodes each appended page into blocks of memory and, past a byte limit, moves those blocks to a
 * scratch file, while the page offsets stay in memory. Offsets run on across both: a page that
 * starts before fileBytes_ is read from the file, a later one from its block. Keep and WriteOut
 * take no lock and rely on Append holding it.
 */
#include "engine/PageSpool.h"

#include <algorithm>

#include "engine/KolvexError.h"

namespace kolvex {

PageSpool::PageSpool(std::size_t memoryLimit) : memoryLimit_(memoryLimit) {}

void PageSpool::Append(const Page& page) {
  std::lock_guard<std::mutex> lock(mutex_);
  encoded_.Clear();
  codec_.Encode(page, encoded_);
  // Kept before anything is written out: a failed write loses no page.
  Keep(encoded_.Bytes());
  if (!file_ && !noFile_ && memoryBytes_ > memoryLimit_) {
    // A null result sets noFile_, so the system is not asked again; if the call throws, noFile_
    // stays false and the next Append tries again.
    file_ = SystemScratchFile();
    noFile_ = !file_;
  }
  // A limit of 0 makes the threshold 1 byte, so nothing gathers; the default limit lets 64 KiB
  // gather first.
  if (file_ && memoryBytes_ >= std::min(kWriteBytes, memoryLimit_ + 1)) WriteOut();
}

void PageSpool::Keep(std::span<const uint8_t> bytes) {
  if (blocks_.empty() ||
      blocks_.back().bytes.capacity() - blocks_.back().bytes.size() < bytes.size()) {
    Block block;
    block.start = starts_.back();
    block.bytes.reserve(std::max(bytes.size(), file_ ? kWriteBytes : kBlockBytes));
    blocks_.push_back(std::move(block));
  }
  blocks_.back().bytes.insert(blocks_.back().bytes.end(), bytes.begin(), bytes.end());
  memoryBytes_ += bytes.size();
  starts_.push_back(starts_.back() + bytes.size());
}

void PageSpool::WriteOut() {
  // All again from the same place after a failure.
  uint64_t at = fileBytes_;
  for (const Block& block : blocks_) {
    file_->WriteAt(at, block.bytes);
    at += block.bytes.size();
  }
  // Moved only after every block is written: if WriteAt throws, Read still finds these pages in
  // memory.
  fileBytes_ = at;
  memoryBytes_ = 0;
  // One buffer stays for the next pages, unless it is one of the large blocks.
  blocks_.resize(1);
  Block& kept = blocks_.front();
  if (kept.bytes.capacity() > kWriteBytes) std::vector<uint8_t>().swap(kept.bytes);
  kept.bytes.clear();
  kept.start = fileBytes_;
}

std::size_t PageSpool::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return starts_.size() - 1;
}

void PageSpool::Read(std::size_t index, Page& page) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index + 1 >= starts_.size())
    throw KolvexError("ERROR: Fallo interno: la pagina " + std::to_string(index + 1) +
                      " no existe");
  const uint64_t start = starts_[index], end = starts_[index + 1];
  const auto size = static_cast<std::size_t>(end - start);
  if (start >= fileBytes_) {
    // Finds the last block that starts at or before the page. The emptied block WriteOut keeps may
    // share its start with a newer one; the newer one is chosen.
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), start,
                                        [](uint64_t at, const Block& b) { return at < b.start; });
    const Block& block = *(after - 1);
    codec_.Decode(
        std::span(block.bytes).subspan(static_cast<std::size_t>(start - block.start), size), page);
    return;
  }
  read_.resize(size);
  file_->ReadAt(start, read_);
  codec_.Decode(read_, page);
}

PageSpool::Usage PageSpool::Measure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t memory = 0;
  for (const Block& block : blocks_) memory += block.bytes.capacity();
  return Usage{starts_.back(), memory, file_ != nullptr};
}

}  // namespace kolvex
