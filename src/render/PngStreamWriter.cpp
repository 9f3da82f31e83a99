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
// Each row starts with its filter. Grey paper is stored as drawn ("None"):
// its white runs compress as well unfiltered, and smaller than as
// differences. RGB rows are stored as the difference from the row above
// ("Up"), which shrinks paper that repeats from row to row.
constexpr uint8_t kFilterNone = 0, kFilterUp = 2;
constexpr uint8_t kGrey = 0, kTruecolour = 2;  // colour types

void PutU32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}

// The row in grey, false when a pixel of it is not grey (then `out` holds
// nothing of use).
bool GreyOfRgb(const uint8_t* rgb, std::size_t width, uint8_t* out) {
  unsigned mixed = 0;
  for (std::size_t x = 0; x < width; ++x, rgb += 3) {
    mixed |= (rgb[0] ^ rgb[1]) | (rgb[1] ^ rgb[2]);
    out[x] = rgb[0];
  }
  return mixed == 0;
}

bool GreyOfPixels(const uint32_t* pixels, std::size_t width, uint8_t* out) {
  uint32_t mixed = 0;
  for (std::size_t x = 0; x < width; ++x) {
    const uint32_t p = pixels[x];
    mixed |= (p ^ (p >> 8)) & 0xFFFF;  // blue against green, green against red
    out[x] = static_cast<uint8_t>(p);
  }
  return mixed == 0;
}

void RgbOfPixels(const uint32_t* pixels, std::size_t width, uint8_t* out) {
  for (std::size_t x = 0; x < width; ++x, out += 3) {
    const uint32_t p = pixels[x];
    out[0] = static_cast<uint8_t>(p >> 16);
    out[1] = static_cast<uint8_t>(p >> 8);
    out[2] = static_cast<uint8_t>(p);
  }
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
    rgb_.resize(stride);
  } else {
    // Room for the image in grey; it grows only if a pixel is in colour.
    const std::size_t grey =
        (static_cast<std::size_t>(width) + 1) * static_cast<std::size_t>(height);
    if (scratch_->Rows.size() < grey) scratch_->Rows.resize(grey);
    scratch_->Grey.resize(static_cast<std::size_t>(width));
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

int PngStreamWriter::Take(int count) {
  count = std::max(0, std::min(count, height_ - written_));
  written_ += count;
  return count;
}

uint8_t* PngStreamWriter::NextRow(std::size_t bytes) {
  uint8_t* row = scratch_->Rows.data() + kept_;
  *row = grey_ ? kFilterNone : kFilterUp;
  kept_ += bytes + 1;
  return row + 1;
}

void PngStreamWriter::BecomeColour() {
  const std::size_t width = static_cast<std::size_t>(width_), rows = kept_ / (width + 1);
  std::vector<uint8_t>& store = scratch_->Rows;
  const std::size_t colour = (width * 3 + 1) * static_cast<std::size_t>(height_);
  if (store.size() < colour) store.resize(colour);
  // From the last row back: each grey row lies before its place in RGB.
  for (std::size_t y = rows; y-- > 0;) {
    const uint8_t* grey = store.data() + y * (width + 1) + 1;
    uint8_t* rgb = store.data() + y * (width * 3 + 1);
    for (std::size_t x = width; x-- > 0;)
      rgb[1 + 3 * x] = rgb[2 + 3 * x] = rgb[3 + 3 * x] = grey[x];
    rgb[0] = kFilterUp;
  }
  kept_ = rows * (width * 3 + 1);
  grey_ = false;
}

void PngStreamWriter::AddRows(const uint8_t* rows, int count) {
  const std::size_t width = static_cast<std::size_t>(width_), stride = width * 3;
  count = Take(count);
  for (int r = 0; r < count; ++r, rows += stride) {
    if (streaming_) {
      StreamRow(rows);
      continue;
    }
    if (grey_) {
      if (GreyOfRgb(rows, width, scratch_->Grey.data())) {
        std::memcpy(NextRow(width), scratch_->Grey.data(), width);
        continue;
      }
      BecomeColour();
    }
    std::memcpy(NextRow(stride), rows, stride);
  }
}

void PngStreamWriter::AddPixelRows(const uint8_t* pixels, std::size_t stride, int count) {
  const std::size_t width = static_cast<std::size_t>(width_);
  count = Take(count);
  for (int r = 0; r < count; ++r, pixels += stride) {
    const auto* words = reinterpret_cast<const uint32_t*>(pixels);
    if (streaming_) {
      RgbOfPixels(words, width, rgb_.data());
      StreamRow(rgb_.data());
      continue;
    }
    if (grey_) {
      // Written in place; a row in colour is written again below.
      uint8_t* row = scratch_->Rows.data() + kept_ + 1;
      if (GreyOfPixels(words, width, row)) {
        NextRow(width);
        continue;
      }
      BecomeColour();
    }
    RgbOfPixels(words, width, NextRow(width * 3));
  }
}

void PngStreamWriter::StreamRow(const uint8_t* rgb) {
  const std::size_t stride = static_cast<std::size_t>(width_) * 3;
  for (std::size_t i = 0; i < stride; ++i)
    filtered_[i + 1] = static_cast<uint8_t>(rgb[i] - prior_[i]);
  std::memcpy(prior_.data(), rgb, stride);
  Deflate(filtered_.data(), filtered_.size(), Z_NO_FLUSH);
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
  if (!grey_) {
    // Up, from the last row back, so that each row still has the one above as drawn.
    const std::size_t row = static_cast<std::size_t>(width_) * 3 + 1;
    uint8_t* store = scratch_->Rows.data();
    for (std::size_t y = static_cast<std::size_t>(height_); y-- > 1;) {
      uint8_t* at = store + y * row + 1;
      const uint8_t* above = at - row;
      for (std::size_t x = 0; x + 1 < row; ++x) at[x] = static_cast<uint8_t>(at[x] - above[x]);
    }
  }
  Header(grey_ ? kGrey : kTruecolour);
  const std::span<const uint8_t> compressed =
      scratch_->Flate.Compress({scratch_->Rows.data(), kept_});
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
