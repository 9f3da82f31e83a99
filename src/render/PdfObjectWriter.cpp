/*
 * Lays out the file front to back in a buffer that is flushed as it fills, noting where each
 * object starts. Reserve hands out a number, Begin ties it to an offset once, and Finish turns the
 * offsets into the cross-reference table, so it has to be the last call. The free functions format
 * the numbers and strings that go into object bodies and content streams.
 */
#include "render/PdfObjectWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/OutputFile.h"
#include "engine/KolvexError.h"
#include "engine/Utf8.h"

namespace kolvex {
namespace {

constexpr std::size_t kFlushAt = 1 << 16;

// `value` in whole ten-thousandths, halves away from zero (as std::round,
// without its call).
long long TenThousandths(double value) {
  // PDF has no notation for NaN or infinity, so they become 0.
  if (!std::isfinite(value)) return 0;
  // Far beyond any page (PDF readers stop near 32767 points a side anyway).
  const double scaled = (value < -1e9 ? -1e9 : value > 1e9 ? 1e9 : value) * 10000;
  // The clamp keeps scaled within 1e13, so the subtraction below gives the exact fraction: 1.23456
  // scales to 12345.6, leaves a rest of 0.6 and becomes 12346.
  auto whole = static_cast<long long>(scaled);  // exact below 2^53
  const double rest = scaled - static_cast<double>(whole);
  if (rest >= 0.5) ++whole;
  if (rest <= -0.5) --whole;
  return whole;
}

}  // namespace

double RoundedPdfNumber(double value) {
  const long long whole = TenThousandths(value);
  return whole == 0 ? 0 : static_cast<double>(whole) / 10000;  // no "-0"
}

void AppendPdfNumber(std::string& out, double value) {
  // Written as digits: the decimal of RoundedPdfNumber, without a
  // formatter's cost on every coordinate.
  const long long tenThousandths = TenThousandths(value);
  if (tenThousandths == 0) {
    out += '0';
    return;
  }
  unsigned long long magnitude = tenThousandths < 0
                                     ? 0ULL - static_cast<unsigned long long>(tenThousandths)
                                     : static_cast<unsigned long long>(tenThousandths);
  // The digits are written backwards from the end. The longest result, -999999999.9999, takes 15
  // characters.
  char digits[24];
  char* const end = digits + sizeof digits;
  char* at = end;
  unsigned fraction = static_cast<unsigned>(magnitude % 10000);
  magnitude /= 10000;
  if (fraction) {
    // Trailing zeros go, leading ones stay: 12.05 is 120500, whose fraction 500 shrinks to 5 with
    // two places left, giving "05".
    int places = 4;
    while (fraction % 10 == 0) fraction /= 10, --places;
    for (; places > 0; --places, fraction /= 10) *--at = static_cast<char>('0' + fraction % 10);
    *--at = '.';
  }
  // Runs at least once, so 0.5 keeps the zero before its point.
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (tenThousandths < 0) *--at = '-';
  out.append(at, end);
}

std::string PdfLiteralString(std::string_view bytes) {
  std::string out = "(";
  for (char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    // A reader takes a bare carriage return inside a string as a line feed, so it has to be
    // escaped.
    if (c == '\r') {
      out += "\\r";
      continue;
    }
    out += c;
  }
  return out + ")";
}

std::string PdfTextString(std::string_view utf8) {
  // Plain ASCII reads the same in PDFDocEncoding, and stays searchable in the bytes.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
    return PdfLiteralString(utf8);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string units;
  AppendUtf16(utf8, units);
  std::string out = "<FEFF";
  for (char16_t unit : units)
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
  return out + ">";
}

PdfObjectWriter::PdfObjectWriter(OutputFile& file) : file_(file) {
  // The binary comment tells transfer programs the file is not text.
  Append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

int PdfObjectWriter::Reserve() {
  // Numbers start at 1 because entry 0 of the table heads the list of free objects.
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size());
}

void PdfObjectWriter::Begin(int number) {
  // A nonzero offset means the object was already written. The file header comes before every
  // object, so no real offset is 0.
  if (number < 1 || static_cast<std::size_t>(number) > offsets_.size() || offsets_[number - 1])
    throw KolvexError("ERROR: Objeto PDF no valido");
  offsets_[number - 1] = written_ + buffer_.size();
  Append(std::to_string(number));
  Append(" 0 obj\n");
}

void PdfObjectWriter::Object(int number, std::string_view body) {
  Begin(number);
  Append(body);
  Append("\nendobj\n");
}

void PdfObjectWriter::Stream(int number, std::string_view dictionary, std::string_view data) {
  Stream(number, dictionary,
         std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

void PdfObjectWriter::Stream(int number, std::string_view dictionary,
                             std::span<const uint8_t> data) {
  EncodedStream(number, dictionary, "FlateDecode", flate_.Compress(data));
}

void PdfObjectWriter::EncodedStream(int number, std::string_view dictionary,
                                    std::string_view filter, std::span<const uint8_t> data) {
  Begin(number);
  Append("<<");
  Append(dictionary);
  Append(" /Filter /");
  Append(filter);
  Append(" /Length ");
  // The length covers the data alone, not the line break added before endstream.
  Append(std::to_string(data.size()));
  Append(">>\nstream\n");
  Append(data);
  Append("\nendstream\nendobj\n");
}

void PdfObjectWriter::Finish(int catalog, int info) {
  for (uint64_t offset : offsets_)
    if (!offset) throw KolvexError("ERROR: Objeto PDF sin escribir");
  const uint64_t xref = written_ + buffer_.size();
  Append("xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n");
  char line[24];
  for (uint64_t offset : offsets_) {
    // Each entry must be exactly 20 bytes, the space before the line break included, since readers
    // find entries by multiplying.
    std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
    Append(line);
  }
  Append("trailer\n<</Size " + std::to_string(offsets_.size() + 1) + " /Root " +
         std::to_string(catalog) + " 0 R /Info " + std::to_string(info) + " 0 R>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n");
  Flush();
  file_.Finish();
}

void PdfObjectWriter::Append(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kFlushAt) Flush();
}

void PdfObjectWriter::Append(std::span<const uint8_t> bytes) {
  Append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void PdfObjectWriter::Flush() {
  if (buffer_.empty()) return;
  if (!file_.Append(buffer_.data(), buffer_.size()))
    throw KolvexError("ERROR: No se puede escribir el archivo " + file_.Target());
  // Moves the count from the buffer to written_, so the sum that Begin and Finish use as the file
  // position is the same before and after a flush.
  written_ += buffer_.size();
  buffer_.clear();
}

}  // namespace kolvex
