#include "engine/QrCodeTables.h"

#include <array>

namespace kolvex {
namespace {

using VersionRow = std::array<int, kQrMaxVersion + 1>;  // index 0 unused

// Error correction codewords per block, by level (L, M, Q, H) and version.
constexpr std::array<VersionRow, 4> kEccPerBlock = {{
    {0,  7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {0,  13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
}};

// Reed-Solomon blocks, by level and version.
constexpr std::array<VersionRow, 4> kBlocks = {{
    {0, 1, 1, 1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {0,  1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {0,  1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {0,  1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
}};

// Modules left for codewords once the function patterns and the format and
// version information have their places.
int DataModules(int version) {
  const int size = QrSize(version);
  int modules = size * size;
  modules -= 3 * 8 * 8;        // finders with their separators
  modules -= 2 * (size - 16);  // timing patterns between them
  modules -= 2 * 15 + 1;       // format information twice, and the dark module
  if (version >= 2) {
    const int n = version / 7 + 2;  // alignment centres per row
    const int patterns = n * n - 3;
    modules -= 25 * patterns;
    modules += 2 * 5 * (n - 2);  // those on the timing lines cover 5 of its modules
  }
  if (version >= 7) modules -= 2 * 18;
  return modules;
}

}  // namespace

QrBlockLayout QrBlocks(int version, QrLevel level) {
  const auto l = static_cast<std::size_t>(level);
  const auto v = static_cast<std::size_t>(version);
  QrBlockLayout layout;
  layout.Blocks = kBlocks[l][v];
  layout.EccPerBlock = kEccPerBlock[l][v];
  layout.TotalCodewords = DataModules(version) / 8;
  layout.DataCodewords = layout.TotalCodewords - layout.Blocks * layout.EccPerBlock;
  layout.ShortDataCodewords = layout.DataCodewords / layout.Blocks;
  layout.ShortBlocks = layout.Blocks - layout.DataCodewords % layout.Blocks;
  return layout;
}

std::vector<int> QrAlignmentCentres(int version) {
  if (version < 2) return {};
  const int n = version / 7 + 2;
  const int last = QrSize(version) - 7;
  // Evenly spaced from 6 to the last, an even step, the odd gap next to 6;
  // version 32 is the one the standard's table spaces more tightly.
  const int span = last - 6;
  const int step = version == 32 ? 26 : (span + 2 * (n - 1) - 1) / (2 * (n - 1)) * 2;
  std::vector<int> centres(static_cast<std::size_t>(n));
  centres[0] = 6;
  for (int i = 1; i < n; ++i) centres[static_cast<std::size_t>(i)] = last - (n - 1 - i) * step;
  return centres;
}

}  // namespace kolvex
