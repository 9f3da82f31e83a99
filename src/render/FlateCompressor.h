#pragma once
#include <cstdint>
#include <span>
#include <vector>

struct libdeflate_compressor;

namespace kolvex {

// Whole buffers compressed into the zlib format that PDF's FlateDecode and
// PNG read. Linux has libdeflate, several times faster than zlib at a like
// size; the DLL, which may need no DLL beyond the system's, has zlib linked
// in. Each at the level that is fastest for what it compresses (see
// docs/decisions.md).
class FlateCompressor {
 public:
  enum class Content { Text, Pixels };  // PDF content and fonts; rows of paper

  explicit FlateCompressor(Content content = Content::Text);
  ~FlateCompressor();
  FlateCompressor(const FlateCompressor&) = delete;
  FlateCompressor& operator=(const FlateCompressor&) = delete;

  // The compressed bytes, valid until the next call; throws KolvexError.
  std::span<const uint8_t> Compress(std::span<const uint8_t> data);

 private:
  libdeflate_compressor* compressor_ = nullptr;
  int level_;
  std::vector<uint8_t> out_;
};

}  // namespace kolvex
