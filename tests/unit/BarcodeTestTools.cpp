/*
 * Drives zint and zbarimg through the shell and turns their output into values that tests can
 * compare. Commands go through Run, which collects standard output and the exit status. Encoder
 * checks parse zint's hex dump into bit rows, which can then be reduced to run lengths and to
 * narrow and wide elements. Reader checks draw the symbol into pixels, save them as a temporary
 * PGM file and return what zbarimg prints.
 */
#include "BarcodeTestTools.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kolvex::testing {
namespace {

struct CommandResult {
  int status = -1;
  std::string out;
};

// Reads to the end of the output before pclose, so that the command is not cut off while writing.
// The status is the raw one from pclose, 0 for a normal exit with code 0; it stays -1 when no pipe
// could be opened.
CommandResult Run(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.out.append(buffer.data(), n);
  result.status = pclose(pipe);
  return result;
}

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so the string is closed, an escaped
      // quote added and the string reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string HexToBits(std::string_view hex) {
  std::string bits;
  for (char c : hex) {
    // Clearing 0x20 makes letters upper case, so 'a' and 'A' both give 10, or 1010. The input must
    // hold hex digits only.
    int v = c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10;
    for (int b = 3; b >= 0; --b) bits += (v >> b) & 1 ? '1' : '0';
  }
  return bits;
}

// The process id keeps test programs running side by side apart, the counter the pictures within
// one of them.
std::filesystem::path UniqueImagePath() {
  static int counter = 0;
  return std::filesystem::temp_directory_path() /
         ("kolvex-barcode-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".pgm");
}

}  // namespace

bool ToolInstalled(const char* name) {
  return Run(std::string("command -v ") + name + " >/dev/null").status == 0;
}

std::optional<std::vector<std::string>> ZintRows(int zintType, std::string_view data,
                                                 const std::string& options) {
  // The options stay unquoted so that the shell splits them into separate arguments; the data is
  // quoted to arrive as one.
  CommandResult result = Run("zint --dump --binary --barcode=" + std::to_string(zintType) + " " +
                             options + " -d " + ShellQuote(data));
  if (result.status != 0 || result.out.empty()) return std::nullopt;
  std::vector<std::string> rows;
  std::string row;
  std::string hex;
  // Spaces separate groups of digits within a row and a newline ends it: "A8 C" becomes
  // 101010001100. Blank lines give no row.
  for (char c : result.out) {
    if (c == '\n') {
      if (!hex.empty() || !row.empty()) rows.push_back(row + HexToBits(hex));
      row.clear();
      hex.clear();
    } else if (c == ' ') {
      row += HexToBits(hex);
      hex.clear();
    } else {
      hex += c;
    }
  }
  if (!hex.empty() || !row.empty()) rows.push_back(row + HexToBits(hex));
  return rows;
}

std::vector<int> RunLengths(std::string_view row) {
  // The dump pads its last hex digit with spaces.
  size_t first = row.find('1');
  // Cutting at the last dark module also drops the padding: "0011101000" gives 3, 1, 1. A row
  // without dark modules gives no runs.
  size_t last = row.rfind('1');
  std::vector<int> runs;
  if (first == std::string_view::npos) return runs;
  for (size_t i = first; i <= last; ++i) {
    if (i == first || row[i] != row[i - 1]) {
      runs.push_back(1);
    } else {
      ++runs.back();
    }
  }
  return runs;
}

// Whatever is wider than the smallest width counts as wide, so 2, 5, 2 and 1, 3, 1 both give
// "nwn". The list must not be empty.
std::string NarrowWide(const std::vector<int>& widths) {
  int narrow = *std::min_element(widths.begin(), widths.end());
  std::string elements;
  for (int w : widths) elements += w == narrow ? 'n' : 'w';
  return elements;
}

std::string NarrowWide(const std::vector<uint8_t>& widths) {
  return NarrowWide(std::vector<int>(widths.begin(), widths.end()));
}

std::optional<std::string> ZbarRead(const BarcodeSymbol& symbol, int px) {
  constexpr int kHeight = 80;
  std::string row(static_cast<size_t>(symbol.QuietLeft * px), '\xff');
  for (size_t i = 0; i < symbol.Widths.size(); ++i) {
    // Widths start with a bar, so even places are drawn black and odd ones white.
    row.append(static_cast<size_t>(symbol.Widths[i] * px), i % 2 == 0 ? '\0' : '\xff');
  }
  row.append(static_cast<size_t>(symbol.QuietRight * px), '\xff');
  std::string pixels;
  for (int y = 0; y < kHeight; ++y) pixels += row;
  return ZbarReadGreyMap(static_cast<int>(row.size()), kHeight, pixels);
}

std::optional<std::string> ZbarReadGreyMap(int width, int height, std::string_view pixels) {
  std::filesystem::path path = UniqueImagePath();
  {
    // The inner block closes the stream, so the whole picture is on disk before zbarimg opens it.
    std::ofstream pgm(path, std::ios::binary);
    pgm << "P5\n" << width << " " << height << "\n255\n" << pixels;
  }
  CommandResult result = Run("zbarimg --raw -q " + ShellQuote(path.string()));
  std::filesystem::remove(path);
  if (result.status != 0) return std::nullopt;
  // zbarimg ends its output with a newline of its own; just that one is taken off.
  if (!result.out.empty() && result.out.back() == '\n') result.out.pop_back();
  return result.out;
}

std::vector<std::string> ZbarScanFile(const std::string& path) {
  CommandResult result = Run("zbarimg -q " + ShellQuote(path));
  std::vector<std::string> symbols;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) symbols.push_back(line);
  std::sort(symbols.begin(), symbols.end());
  return symbols;
}

}  // namespace kolvex::testing
