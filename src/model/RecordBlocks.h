#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kolvex {

// The record store's memory: blocks that hold the committed records in order,
// and behind the last record the one being built. Offsets count committed
// bytes across the blocks, with nothing between them, so the store reads as
// one run of records.
//
// While the store is small its one block is reallocated in place. Beyond
// that it grows by a new block and no committed byte moves again: a heap that
// cannot extend a large block (Windows') copies it whole, and old and new
// together held twice the store at every growth of a long document. A record
// never straddles two blocks, so a reader gets each record as one span.
class RecordBlocks {
 public:
  // The size up to which the store stays one block, grown in place.
  static constexpr int32_t kInPlaceLimit = 1 << 20;

  RecordBlocks() = default;
  ~RecordBlocks();
  RecordBlocks(const RecordBlocks&) = delete;
  RecordBlocks& operator=(const RecordBlocks&) = delete;

  bool Empty() const { return blocks_.empty(); }
  // The blocks' sizes together.
  int32_t Size() const { return size_; }
  std::size_t Count() const { return blocks_.size(); }

  // Bytes the last block has behind `committed` bytes of records; 0 without a
  // block. Inline, as End is: the store asks both for every value.
  int64_t FreeBehind(int32_t committed) const {
    return blocks_.empty() ? 0 : int64_t{blocks_.back().size} - (committed - blocks_.back().start);
  }
  // The last block's byte at offset `committed`: where the record being built begins.
  uint8_t* End(int32_t committed) {
    return blocks_.back().bytes + (committed - blocks_.back().start);
  }
  // Whether Grow will extend the last block rather than add one.
  bool GrowsInPlace(int32_t committed) const;
  // Adds n bytes: to the last block in place (GrowsInPlace), or as a new block
  // of n bytes into which the `pending` bytes behind the record header at
  // `committed` move. Throws std::bad_alloc and changes nothing when memory
  // runs out.
  void Grow(int32_t n, int32_t committed, int32_t pending);

  // The committed byte at offset `at`, and in `end` the offset where its
  // block's committed bytes end (a record read from `at` lies before it).
  // `committed` is the store's committed length.
  const uint8_t* At(int32_t at, int32_t committed, int32_t& end) const {
    const std::size_t k = Find(at);
    end = k + 1 < blocks_.size() ? blocks_[k + 1].start : committed;
    return blocks_[k].bytes + (at - blocks_[k].start);
  }
  const uint8_t* At(int32_t at) const {
    const std::size_t k = Find(at);
    return blocks_[k].bytes + (at - blocks_[k].start);
  }

  // Keeps the first block, resized to `size` bytes when larger, and frees the others.
  void ShrinkTo(int32_t size);
  void Free();

 private:
  struct Block {
    uint8_t* bytes;
    int32_t size;
    int32_t start;  // offset of its first committed byte
  };
  // Inline for the block the reader is in; SeekBlock walks to another.
  std::size_t Find(int32_t at) const {
    const std::size_t k = cursor_;
    if (blocks_[k].start <= at && (k + 1 == blocks_.size() || at < blocks_[k + 1].start)) return k;
    return SeekBlock(at);
  }
  std::size_t SeekBlock(int32_t at) const;

  std::vector<Block> blocks_;
  int32_t size_ = 0;
  // The block the reader was last in: a run reads in order.
  mutable std::size_t cursor_ = 0;
};

}  // namespace kolvex
