#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolvex {

class OutputFile;

// A zip archive written into an OutputFile: each entry deflated, with UTF-8
// names and one fixed date (1980-01-01), so the same entries always give the
// same bytes. Without Zip64: entries and archive stay under 4 GiB.
class ZipArchive {
 public:
  explicit ZipArchive(OutputFile& file) : file_(file) {}

  // Throws KolvexError when the entry does not fit the format.
  void Add(const std::string& nameUtf8, std::string_view data);
  // Writes the central directory and the end record; the file stays open.
  void Finish();

 private:
  struct Entry {
    std::string Name;
    uint32_t Crc = 0;
    uint32_t CompressedSize = 0;
    uint32_t Size = 0;
    uint32_t Offset = 0;
  };

  void Write(const std::string& bytes);

  OutputFile& file_;
  std::vector<Entry> entries_;
  uint64_t written_ = 0;
};

}  // namespace kolvex
