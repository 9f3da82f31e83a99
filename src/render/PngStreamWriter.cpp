#include "render/PngStreamWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "base/OutputFile.h"
#include "engine/KolvexError.h"
#include "engine/Units.h"

namespace kolvex {
namespace {

constexpr std::size_t kChunkBytes = 1 << 16;
constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Each row starts with its filter: "Up" costs nothing and shrinks paper
// that repeats from row to row.
constexpr uint8_t kFilterUp = 2;
constexpr uint8_t kGrey = 0, kTruecolour = 2;  // colour types

void PutU32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}

}  // namespace

PngStreamWriter::PngStreamWriter(OutputFile& file, int width, int height, double dpi,
                                 PngScratch* scratch)
    : PngStreamWriter(
          [&file](const void* data, std::size_t size) { return file.Append(data, size); },
          file.Target(), width, height, dpi, scratch) {}

PngStreamWriter::PngStreamWriter(Sink sink, std::string target, int width, int height, double dpi,
                                 PngScratch* scratch)
    : sink_(std::move(sink)),
      target_(std::move(target)),
      width_(width),
      height_(height),
      dpi_(dpi),
      ownScratch_(scratch ? nullptr : std::make_unique<PngScratch>()),
      scratch_(scratch ? scratch : ownScratch_.get()) {
  if (width < 1 || height < 1 || static_cast<uint64_t>(width) * 3 + 1 > (1u << 30))
    throw KolvexError("ERROR: Tamano de imagen PNG no valido");
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  streaming_ = (stride + 1) * static_cast<uint64_t>(height) > kWholeImageBytes;
  if (streaming_) {
    // zlib's fastest level: long runs of paper compress alike at any level.
    if (deflateInit(&stream_, 1) != Z_OK)
      throw KolvexError("ERROR: No hay memoria para la imagen PNG");
    open_ = true;
    out_.resize(kChunkBytes);
    Header(kTruecolour);
    prior_.assign(stride, 0);
    filtered_.assign(stride + 1, kFilterUp);
  } else {
    scratch_->Rows.clear();
    scratch_->Rows.reserve(stride * static_cast<std::size_t>(height));
  }
}

PngStreamWriter::~PngStreamWriter() {
  if (open_) deflateEnd(&stream_);
}

void PngStreamWriter::Header(uint8_t colourType) {
  Write(kSignature, sizeof kSignature);
  uint8_t header[13] = {};
  PutU32(header, static_cast<uint32_t>(width_));
  PutU32(header + 4, static_cast<uint32_t>(height_));
  header[8] = 8;  // bits per sample
  header[9] = colourType;
  Chunk("IHDR", header, sizeof header);
  uint8_t physical[9] = {};
  const auto perMetre = static_cast<uint32_t>(std::lround(dpi_ / kMMPerInch * 1000));
  PutU32(physical, perMetre);
  PutU32(physical + 4, perMetre);
  physical[8] = 1;  // the unit is the metre
  Chunk("pHYs", physical, sizeof physical);
}

void PngStreamWriter::AddRows(const uint8_t* rows, int count) {
  const std::size_t stride = static_cast<std::size_t>(width_) * 3;
  count = std::min(count, height_ - written_);
  if (count <= 0) return;
  written_ += count;
  if (!streaming_) {
    const std::size_t size = stride * static_cast<std::size_t>(count);
    for (std::size_t i = 0; grey_ && i < size; i += 3)
      grey_ = rows[i] == rows[i + 1] && rows[i] == rows[i + 2];
    scratch_->Rows.insert(scratch_->Rows.end(), rows, rows + size);
    return;
  }
  for (int r = 0; r < count; ++r, rows += stride) {
    for (std::size_t i = 0; i < stride; ++i)
      filtered_[i + 1] = static_cast<uint8_t>(rows[i] - prior_[i]);
    std::memcpy(prior_.data(), rows, stride);
    Deflate(filtered_.data(), filtered_.size(), Z_NO_FLUSH);
  }
}

void PngStreamWriter::Finish() {
  if (written_ != height_) throw KolvexError("ERROR: Imagen PNG incompleta");
  if (streaming_) {
    Deflate(nullptr, 0, Z_FINISH);
    Chunk("IEND", nullptr, 0);
    return;
  }
  // Paper printed in black and greys is stored as grey: a third of the bytes
  // to compress, and the same pixels.
  const std::size_t channels = grey_ ? 1 : 3;
  const std::size_t stride = static_cast<std::size_t>(width_) * channels;
  std::vector<uint8_t>& filtered = scratch_->Filtered;
  filtered.resize((stride + 1) * static_cast<std::size_t>(height_));
  const std::size_t step = 3 / channels, drawn = static_cast<std::size_t>(width_) * 3;
  for (std::size_t y = 0; y < static_cast<std::size_t>(height_); ++y) {
    const uint8_t* row = scratch_->Rows.data() + y * drawn;
    const uint8_t* above = y ? row - drawn : nullptr;
    uint8_t* out = filtered.data() + y * (stride + 1);
    *out++ = kFilterUp;
    if (!above) {
      for (std::size_t x = 0; x < stride; ++x) out[x] = row[x * step];
    } else if (step == 1) {
      for (std::size_t x = 0; x < stride; ++x) out[x] = static_cast<uint8_t>(row[x] - above[x]);
    } else {
      for (std::size_t x = 0; x < stride; ++x)
        out[x] = static_cast<uint8_t>(row[x * 3] - above[x * 3]);
    }
  }
  Header(grey_ ? kGrey : kTruecolour);
  const std::span<const uint8_t> compressed = scratch_->Flate.Compress(filtered);
  for (std::size_t at = 0; at < compressed.size(); at += kChunkBytes)
    Chunk("IDAT", compressed.data() + at, std::min(kChunkBytes, compressed.size() - at));
  Chunk("IEND", nullptr, 0);
}

void PngStreamWriter::Deflate(const uint8_t* data, std::size_t size, int flush) {
  stream_.next_in = const_cast<Bytef*>(data);
  stream_.avail_in = static_cast<uInt>(size);
  for (;;) {
    stream_.next_out = out_.data() + pending_;
    stream_.avail_out = static_cast<uInt>(kChunkBytes - pending_);
    const int result = deflate(&stream_, flush);
    if (result == Z_STREAM_ERROR) throw KolvexError("ERROR: No se pudo comprimir la imagen PNG");
    pending_ = kChunkBytes - stream_.avail_out;
    const bool ended = result == Z_STREAM_END;
    if (pending_ == kChunkBytes || (ended && pending_ > 0)) {
      Chunk("IDAT", out_.data(), pending_);
      pending_ = 0;
    }
    if (flush == Z_FINISH ? ended : stream_.avail_in == 0 && stream_.avail_out > 0) return;
  }
}

void PngStreamWriter::Chunk(const char* type, const uint8_t* data, std::size_t size) {
  uint8_t head[8];
  PutU32(head, static_cast<uint32_t>(size));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0, head + 4, 4);
  if (size) crc = crc32(crc, data, static_cast<uInt>(size));
  uint8_t tail[4];
  PutU32(tail, static_cast<uint32_t>(crc));
  Write(head, sizeof head);
  if (size) Write(data, size);
  Write(tail, sizeof tail);
}

void PngStreamWriter::Write(const void* data, std::size_t size) {
  if (!sink_(data, size)) throw KolvexError("ERROR: No se puede escribir el archivo " + target_);
}

}  // namespace kolvex
