#pragma once
#include <vector>

#include "engine/QrCode.h"

namespace kolvex {

// How a version's codewords divide into Reed-Solomon blocks at one level: the
// first ShortBlocks carry ShortDataCodewords data codewords, the others one
// more; every block has EccPerBlock error correction codewords.
struct QrBlockLayout {
  int Blocks = 0;
  int ShortBlocks = 0;
  int ShortDataCodewords = 0;
  int EccPerBlock = 0;
  int TotalCodewords = 0;
  int DataCodewords = 0;
};

constexpr int QrSize(int version) { return 17 + 4 * version; }

QrBlockLayout QrBlocks(int version, QrLevel level);

// Row and column coordinates of the alignment patterns' centres; empty for version 1.
std::vector<int> QrAlignmentCentres(int version);

}  // namespace kolvex
