#include "render/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "base/OutputFile.h"
#include "engine/KolvexError.h"

namespace kolvex {
namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint16_t kVersion = 20;            // 2.0: deflate
constexpr uint16_t kUtf8NamesFlag = 0x0800;  // general purpose bit 11
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kDosTime = 0;                        // 00:00:00
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr uint64_t kMaxOffset = std::numeric_limits<uint32_t>::max();

void Put16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

KolvexError TooLarge() { return KolvexError("ERROR: El archivo comprimido es demasiado grande"); }

// Raw deflate (no zlib header), as zip stores it.
std::string Deflate(std::string_view data) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw KolvexError("ERROR: No se puede comprimir el archivo");
  std::string out;
  out.resize(deflateBound(&stream, static_cast<uLong>(data.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw KolvexError("ERROR: No se puede comprimir el archivo");
  return out;
}

uint32_t Crc32(std::string_view data) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // crc32 takes an unsigned int length: large data goes in pieces.
  constexpr std::size_t kPiece = 1u << 30;
  for (std::size_t at = 0; at < data.size(); at += kPiece) {
    const std::size_t size = std::min(kPiece, data.size() - at);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + at), static_cast<uInt>(size));
  }
  return static_cast<uint32_t>(crc);
}

// The fields that a local header and a central directory entry share, from
// "version needed" to the lengths of the name and of the extra field.
void PutCommonFields(std::string& out, uint32_t crc, uint32_t compressed, uint32_t size,
                     std::size_t nameLength) {
  Put16(out, kVersion);
  Put16(out, kUtf8NamesFlag);
  Put16(out, kDeflated);
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  Put32(out, crc);
  Put32(out, compressed);
  Put32(out, size);
  Put16(out, static_cast<uint16_t>(nameLength));
  Put16(out, 0);  // extra field
}

}  // namespace

void ZipArchive::Add(const std::string& nameUtf8, std::string_view data) {
  // uInt lengths for zlib's one-call deflate and 32-bit sizes for zip.
  if (data.size() >= kMaxOffset || nameUtf8.size() > 0xFFFF || entries_.size() >= 0xFFFF)
    throw TooLarge();
  const std::string compressed = Deflate(data);
  if (written_ > kMaxOffset || compressed.size() >= kMaxOffset) throw TooLarge();
  Entry entry{nameUtf8, Crc32(data), static_cast<uint32_t>(compressed.size()),
              static_cast<uint32_t>(data.size()), static_cast<uint32_t>(written_)};

  std::string header;
  Put32(header, kLocalHeaderSignature);
  PutCommonFields(header, entry.Crc, entry.CompressedSize, entry.Size, entry.Name.size());
  header += entry.Name;
  Write(header);
  Write(compressed);
  entries_.push_back(std::move(entry));
}

void ZipArchive::Finish() {
  if (written_ > kMaxOffset) throw TooLarge();
  const auto directoryOffset = static_cast<uint32_t>(written_);
  std::string directory;
  for (const Entry& entry : entries_) {
    Put32(directory, kCentralHeaderSignature);
    Put16(directory, kVersion);  // made by: MS-DOS attributes, version 2.0
    PutCommonFields(directory, entry.Crc, entry.CompressedSize, entry.Size, entry.Name.size());
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, entry.Offset);
    directory += entry.Name;
  }
  if (written_ + directory.size() > kMaxOffset) throw TooLarge();
  Write(directory);

  std::string end;
  Put32(end, kEndSignature);
  Put16(end, 0);  // this disk
  Put16(end, 0);  // the directory's disk
  Put16(end, static_cast<uint16_t>(entries_.size()));
  Put16(end, static_cast<uint16_t>(entries_.size()));
  Put32(end, static_cast<uint32_t>(directory.size()));
  Put32(end, directoryOffset);
  Put16(end, 0);  // comment
  Write(end);
}

void ZipArchive::Write(const std::string& bytes) {
  // A failed write is remembered by the file and reported by its Commit.
  file_.Append(bytes.data(), bytes.size());
  written_ += bytes.size();
}

}  // namespace kolvex
