#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/FlateCompressor.h"

namespace kolvex {

class OutputFile;

// The file structure of a PDF document: numbered objects written one after
// another, compressed streams, the cross-reference table and the trailer.
// Objects may be numbered before they are written, so a page can name a
// font whose object comes at the end.
class PdfObjectWriter {
 public:
  explicit PdfObjectWriter(OutputFile& file);

  int Reserve();
  // Writes object `number` whose body is the dictionary or value given.
  void Object(int number, std::string_view body);
  // Writes a stream object; `dictionary` holds the entries other than
  // /Length and /Filter, without the brackets. Compressed with Flate.
  void Stream(int number, std::string_view dictionary, std::span<const uint8_t> data);
  void Stream(int number, std::string_view dictionary, std::string_view data);
  // A stream whose data is already encoded with `filter` (DCTDecode for JPEG).
  void EncodedStream(int number, std::string_view dictionary, std::string_view filter,
                     std::span<const uint8_t> data);
  // The cross-reference table and trailer; throws KolvexError when an
  // object was numbered but never written, or a write failed.
  void Finish(int catalog, int info);

 private:
  void Begin(int number);
  void Append(std::string_view text);
  void Append(std::span<const uint8_t> bytes);
  void Flush();

  OutputFile& file_;
  std::string buffer_;
  uint64_t written_ = 0;           // bytes before buffer_
  std::vector<uint64_t> offsets_;  // by object number - 1; 0 while unwritten
  FlateCompressor flate_;
};

// A number as PDF writes it: at most four decimals, never an exponent, the
// same in every locale.
void AppendPdfNumber(std::string& out, double value);
// The value AppendPdfNumber writes for `value`.
double RoundedPdfNumber(double value);
// A text string in parentheses with the characters PDF needs escaped.
std::string PdfLiteralString(std::string_view bytes);
// A text string for the document information: itself when plain ASCII, else
// UTF-16BE in hex.
std::string PdfTextString(std::string_view utf8);

}  // namespace kolvex
