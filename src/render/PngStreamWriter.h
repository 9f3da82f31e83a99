#pragma once
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/FlateCompressor.h"

namespace kolvex {

class OutputFile;

// Buffers that the pages of one export share, so that each page does not
// ask the system for fresh memory.
struct PngScratch {
  std::vector<uint8_t> Rows, Grey;
  FlateCompressor Flate{FlateCompressor::Content::Pixels};
};

// A PNG file (8 bits a sample) of rows drawn in RGB. An image of up to
// kWholeImageBytes is kept until Finish, already as the file stores it, and
// compressed in one go by the fast compressor: in grey while every pixel is
// grey, in RGB from the first pixel in colour on. A longer one (a roll of
// paper metres long) streams through zlib in RGB in the memory of a few rows.
class PngStreamWriter {
 public:
  // Where the bytes go: false when they could not be written there.
  using Sink = std::function<bool(const void* data, std::size_t size)>;

  // PNG's own limit: 2^31 - 1 rows and columns. Throws KolvexError.
  PngStreamWriter(OutputFile& file, int width, int height, double dpi,
                  PngScratch* scratch = nullptr);
  // `target` names the sink in messages.
  PngStreamWriter(Sink sink, std::string target, int width, int height, double dpi,
                  PngScratch* scratch = nullptr);
  ~PngStreamWriter();
  PngStreamWriter(const PngStreamWriter&) = delete;
  PngStreamWriter& operator=(const PngStreamWriter&) = delete;

  // `rows` holds count rows of width * 3 bytes, red first.
  void AddRows(const uint8_t* rows, int count);
  // `pixels` holds count rows of width 32-bit words 0x..RRGGBB in the
  // machine's byte order (cairo's RGB24, a 32-bit DIB), `stride` bytes apart.
  void AddPixelRows(const uint8_t* pixels, std::size_t stride, int count);
  // After the last row; throws KolvexError when a row is missing.
  void Finish();

 private:
  static constexpr std::size_t kWholeImageBytes = 32u << 20;

  // How many of `count` rows the image still takes.
  int Take(int count);
  // The next row's bytes in the kept image, after its filter byte.
  uint8_t* NextRow(std::size_t bytes);
  // The rows kept so far, from grey to RGB.
  void BecomeColour();
  void StreamRow(const uint8_t* rgb);
  void Header(uint8_t colourType);
  void Deflate(const uint8_t* data, std::size_t size, int flush);
  void Chunk(const char* type, const uint8_t* data, std::size_t size);

  void Write(const void* data, std::size_t size);

  Sink sink_;
  std::string target_;
  int width_, height_, written_ = 0;
  double dpi_;
  z_stream stream_{};
  bool open_ = false;
  std::vector<uint8_t> prior_;     // the row above, as drawn; zeros above the first
  std::vector<uint8_t> filtered_;  // the row as stored: its filter, then the bytes
  std::vector<uint8_t> rgb_;       // one row in RGB, while streaming
  std::unique_ptr<PngScratch> ownScratch_;
  PngScratch* scratch_;   // Rows: every row as stored, while the image is small
  std::size_t kept_ = 0;  // bytes of Rows in use
  bool streaming_ = false;
  bool grey_ = true;          // every pixel so far has red = green = blue
  std::vector<uint8_t> out_;  // compressed bytes of the next IDAT chunk
  std::size_t pending_ = 0;   // how many of them there are
};

}  // namespace kolvex
