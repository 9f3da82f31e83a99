/*
 * Turns bytes into a QR symbol in one pass: pick the smallest version that fits, build the data
 * codewords, add error correction, interleave, place them in the matrix, then mask and draw the
 * format. Input that cannot be encoded comes back as a symbol returned before Valid is set, not as
 * an exception.
 */
#include "engine/QrCode.h"

#include <optional>

#include "engine/QrCodeMask.h"
#include "engine/QrCodeMatrix.h"
#include "engine/QrCodeReedSolomon.h"
#include "engine/QrCodeSegments.h"
#include "engine/QrCodeTables.h"

namespace kolvex {
namespace {

// The most characters any symbol holds: digits in version 40-L.
constexpr std::size_t kMostCharacters = 7089;
constexpr int kLargestEci = 999999;  // six decimal digits

struct Fit {
  int version;
  std::vector<QrSegment> segments;
};

bool SameCountBits(int versionA, int versionB) {
  for (QrMode mode : {QrMode::Numeric, QrMode::Alphanumeric, QrMode::Byte})
    if (QrCountBits(mode, versionA) != QrCountBits(mode, versionB)) return false;
  return true;
}

std::optional<Fit> SmallestVersion(std::string_view bytes, QrLevel level, int eci) {
  std::vector<QrSegment> segments;
  int segmentedFor = 0;
  for (int v = kQrMinVersion; v <= kQrMaxVersion; ++v) {
    // The best segmentation changes only where the count indicators grow.
    if (segmentedFor == 0 || !SameCountBits(v, segmentedFor)) {
      // In the QR standard these widths change at versions 10 and 27, so one text is segmented at
      // most three times.
      segments = SegmentQr(bytes, v);
      segmentedFor = v;
    }
    const std::size_t capacity = 8 * static_cast<std::size_t>(QrBlocks(v, level).DataCodewords);
    // Versions are tried in ascending order, so the first fit is the smallest. Capacity is in
    // bits, eight to a codeword.
    if (QrStreamBits(segments, v, eci) <= capacity) return Fit{v, std::move(segments)};
  }
  return std::nullopt;
}

// Splits the data codewords into blocks, adds each block's error correction,
// and interleaves: the first codeword of every block, then the second, and so on.
std::vector<uint8_t> Interleave(const std::vector<uint8_t>& data, const QrBlockLayout& layout) {
  std::vector<std::vector<uint8_t>> blocks, ecc;
  std::size_t at = 0;
  for (int b = 0; b < layout.Blocks; ++b) {
    // Short blocks come first and the later ones hold one codeword more: with 4 blocks, 2 of them
    // short at 15, the lengths are 15, 15, 16, 16, which use 62 data codewords.
    const std::size_t length =
        static_cast<std::size_t>(layout.ShortDataCodewords + (b < layout.ShortBlocks ? 0 : 1));
    blocks.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at),
                        data.begin() + static_cast<std::ptrdiff_t>(at + length));
    ecc.push_back(QrErrorCorrection(blocks.back(), layout.EccPerBlock));
    at += length;
  }
  std::vector<uint8_t> out;
  out.reserve(static_cast<std::size_t>(layout.TotalCodewords));
  // The bound is inclusive to reach the extra codeword of long blocks. In that example i = 15
  // takes one from the last two blocks and the size test skips the short ones.
  for (std::size_t i = 0; i <= static_cast<std::size_t>(layout.ShortDataCodewords); ++i)
    for (const auto& block : blocks)
      if (i < block.size()) out.push_back(block[i]);
  for (std::size_t i = 0; i < static_cast<std::size_t>(layout.EccPerBlock); ++i)
    for (const auto& block : ecc) out.push_back(block[i]);
  return out;
}

// The mask with the fewest penalty points, the lowest of equals.
int ChooseMask(const QrMatrix& unmasked, QrLevel level) {
  int best = 0, bestPoints = 0;
  for (int m = 0; m < kQrMasks; ++m) {
    // Each trial starts from a fresh copy, so masks do not pile up. The format names the mask and
    // its modules count in the penalty, so it is drawn before scoring.
    QrMatrix trial = unmasked;
    trial.ApplyMask(m);
    trial.DrawFormat(level, m);
    const int points = QrPenalty(trial.Modules(), trial.Size());
    if (m == 0 || points < bestPoints) {
      best = m;
      bestPoints = points;
    }
  }
  return best;
}

}  // namespace

QrSymbol EncodeQr(std::string_view bytes, QrLevel level, const QrOptions& options) {
  QrSymbol symbol;
  symbol.Level = level;
  // Turns away hopelessly long input before any segmentation is tried.
  if (bytes.size() > kMostCharacters || options.Eci > kLargestEci) return symbol;
  std::optional<Fit> fit = SmallestVersion(bytes, level, options.Eci);
  if (!fit) return symbol;

  const QrBlockLayout layout = QrBlocks(fit->version, level);
  QrMatrix matrix(fit->version);
  matrix.PlaceCodewords(Interleave(
      QrDataCodewords(bytes, fit->segments, fit->version, options.Eci, layout.DataCodewords),
      layout));

  const int mask = options.Mask == kQrAutoMask ? ChooseMask(matrix, level) : options.Mask;
  // Catches a mask out of range in the options; ChooseMask returns one from 0 to kQrMasks - 1.
  if (mask < 0 || mask >= kQrMasks) return symbol;
  matrix.ApplyMask(mask);
  matrix.DrawFormat(level, mask);

  symbol.Valid = true;
  symbol.Version = fit->version;
  symbol.Mask = mask;
  symbol.Size = matrix.Size();
  symbol.Modules = matrix.Modules();
  return symbol;
}

}  // namespace kolvex
