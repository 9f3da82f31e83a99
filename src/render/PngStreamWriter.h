#pragma once
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kolvex {

class OutputFile;

// A PNG file (8-bit RGB) written row by row as the rows are drawn, so that a
// page of any length is encoded in the memory of a few rows: a roll of
// paper metres long is one image.
class PngStreamWriter {
 public:
  // Where the bytes go: false when they could not be written there.
  using Sink = std::function<bool(const void* data, std::size_t size)>;

  // PNG's own limit: 2^31 - 1 rows and columns. Throws KolvexError.
  PngStreamWriter(OutputFile& file, int width, int height, double dpi);
  // `target` names the sink in messages.
  PngStreamWriter(Sink sink, std::string target, int width, int height, double dpi);
  ~PngStreamWriter();
  PngStreamWriter(const PngStreamWriter&) = delete;
  PngStreamWriter& operator=(const PngStreamWriter&) = delete;

  // `rows` holds count rows of width * 3 bytes, red first.
  void AddRows(const uint8_t* rows, int count);
  // After the last row; throws KolvexError when a row is missing.
  void Finish();

 private:
  void Deflate(const uint8_t* data, std::size_t size, int flush);
  void Chunk(const char* type, const uint8_t* data, std::size_t size);

  void Write(const void* data, std::size_t size);

  Sink sink_;
  std::string target_;
  int width_, height_, written_ = 0;
  z_stream stream_{};
  bool open_ = false;
  std::vector<uint8_t> prior_;     // the row above, as drawn; zeros above the first
  std::vector<uint8_t> filtered_;  // the row as stored: its filter, then the bytes
  std::vector<uint8_t> out_;       // compressed bytes of the next IDAT chunk
  std::size_t pending_ = 0;        // how many of them there are
};

}  // namespace kolvex
