#include "model/RecordBlocks.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace kolvex {

RecordBlocks::~RecordBlocks() { Free(); }

bool RecordBlocks::GrowsInPlace(int32_t committed) const {
  // A last block that holds no committed record yet moves nothing that a
  // new block would not move too.
  return blocks_.empty() || size_ < kInPlaceLimit || committed == blocks_.back().start;
}

void RecordBlocks::Grow(int32_t n, int32_t committed, int32_t pending) {
  if (n <= 0 || size_ > INT32_MAX - n) throw std::bad_alloc();
  if (blocks_.empty() || GrowsInPlace(committed)) {
    if (blocks_.empty()) blocks_.reserve(1);
    Block* last = blocks_.empty() ? nullptr : &blocks_.back();
    const std::size_t grown = static_cast<std::size_t>(last ? last->size : 0) + n;
    void* bytes = std::realloc(last ? last->bytes : nullptr, grown);
    if (!bytes) throw std::bad_alloc();  // the old block stays as it was
    if (last) {
      last->bytes = static_cast<uint8_t*>(bytes);
      last->size += n;
    } else {
      blocks_.push_back({static_cast<uint8_t*>(bytes), n, 0});
    }
  } else {
    blocks_.reserve(blocks_.size() + 1);
    auto* bytes = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(n)));
    if (!bytes) throw std::bad_alloc();
    // The header's two bytes are written when the record is committed.
    if (pending > 0) std::memcpy(bytes + 2, End(committed) + 2, static_cast<std::size_t>(pending));
    blocks_.push_back({bytes, n, committed});
  }
  size_ += n;
}

std::size_t RecordBlocks::SeekBlock(int32_t at) const {
  std::size_t k = cursor_ < blocks_.size() && blocks_[cursor_].start <= at ? cursor_ : 0;
  while (k + 1 < blocks_.size() && blocks_[k + 1].start <= at) ++k;
  cursor_ = k;
  return k;
}

void RecordBlocks::ShrinkTo(int32_t size) {
  if (blocks_.empty()) return;
  for (std::size_t k = 1; k < blocks_.size(); ++k) std::free(blocks_[k].bytes);
  blocks_.resize(1);
  Block& first = blocks_.front();
  if (first.size > size) {
    // A block that cannot shrink stays larger; only `size` bytes of it are used.
    if (void* smaller = std::realloc(first.bytes, static_cast<std::size_t>(size)))
      first.bytes = static_cast<uint8_t*>(smaller);
    first.size = size;
  }
  size_ = first.size;
  cursor_ = 0;
}

void RecordBlocks::Free() {
  for (Block& block : blocks_) std::free(block.bytes);
  blocks_.clear();
  size_ = 0;
  cursor_ = 0;
}

}  // namespace kolvex
