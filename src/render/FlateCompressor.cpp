#include "render/FlateCompressor.h"

#include "engine/KolvexError.h"

#ifdef KOLVEX_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif

namespace kolvex {
namespace {

// Level 1 costs a few per cent in size over zlib's default and takes a
// fraction of its time; but libdeflate's level 1 crawls over the long runs of
// a blank page, where its level 3 is quicker and as small.
int Level(FlateCompressor::Content content) {
#ifdef KOLVEX_LIBDEFLATE
  return content == FlateCompressor::Content::Pixels ? 3 : 1;
#else
  (void)content;
  return 1;
#endif
}

}  // namespace

#ifdef KOLVEX_LIBDEFLATE
FlateCompressor::FlateCompressor(Content content)
    : compressor_(libdeflate_alloc_compressor(Level(content))), level_(Level(content)) {
  if (!compressor_) throw KolvexError("ERROR: No hay memoria para comprimir");
}

FlateCompressor::~FlateCompressor() { libdeflate_free_compressor(compressor_); }

std::span<const uint8_t> FlateCompressor::Compress(std::span<const uint8_t> data) {
  out_.resize(libdeflate_zlib_compress_bound(compressor_, data.size()));
  const std::size_t size =
      libdeflate_zlib_compress(compressor_, data.data(), data.size(), out_.data(), out_.size());
  if (size == 0) throw KolvexError("ERROR: No se pudo comprimir");
  return {out_.data(), size};
}
#else
FlateCompressor::FlateCompressor(Content content) : level_(Level(content)) {}
FlateCompressor::~FlateCompressor() = default;

std::span<const uint8_t> FlateCompressor::Compress(std::span<const uint8_t> data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  out_.resize(size);
  if (compress2(out_.data(), &size, data.data(), static_cast<uLong>(data.size()), level_) != Z_OK)
    throw KolvexError("ERROR: No hay memoria para comprimir");
  return {out_.data(), size};
}
#endif

}  // namespace kolvex
