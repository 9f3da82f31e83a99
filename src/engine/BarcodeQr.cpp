/*
 * Encodes bytes as a QR code. EncodeQr finds the smallest version that holds the cheapest mix of
 * numeric, alphanumeric and byte segments, writes them as padded codewords, adds Reed-Solomon
 * codewords to each block and interleaves the blocks. QrMatrix draws the function patterns first
 * and flags their modules, so that placing codewords and masking change only the others. The mask
 * is chosen on the filled matrix, and the format information naming it is drawn afterwards. Block
 * sizes, padding and the choice of version all rest on the two tables and the module count, which
 * must agree.
 */
#include "engine/BarcodeQr.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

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
  // Version 1 has 21 x 21 = 441 modules: less 192, 10 and 31 that leaves 208, or 26 codewords.
  const int size = QrSize(version);
  int modules = size * size;
  modules -= 3 * 8 * 8;        // finders with their separators
  modules -= 2 * (size - 16);  // timing patterns between them
  modules -= 2 * 15 + 1;       // format information twice, and the dark module
  if (version >= 2) {
    const int n = version / 7 + 2;  // alignment centres per row
    // Three corners of the n x n grid of centres fall on the finders and carry no pattern.
    const int patterns = n * n - 3;
    modules -= 25 * patterns;
    // Those 5 modules were already taken off with the timing patterns, so they are given back.
    // Version 7 has n = 3: 6 patterns take 150 modules and 10 return.
    modules += 2 * 5 * (n - 2);  // those on the timing lines cover 5 of its modules
  }
  // From version 7 on, the 18 bits of version information appear twice.
  if (version >= 7) modules -= 2 * 18;
  return modules;
}

}  // namespace

// Describes how a version and level split their codewords. The version must lie in the tables'
// range, as column 0 holds zeros and would divide by zero below.
QrBlockLayout QrBlocks(int version, QrLevel level) {
  const auto l = static_cast<std::size_t>(level);
  const auto v = static_cast<std::size_t>(version);
  QrBlockLayout layout;
  layout.Blocks = kBlocks[l][v];
  layout.EccPerBlock = kEccPerBlock[l][v];
  // The division drops up to seven leftover modules: version 2 has 359, which makes 44 codewords
  // and 7 modules without data.
  layout.TotalCodewords = DataModules(version) / 8;
  layout.DataCodewords = layout.TotalCodewords - layout.Blocks * layout.EccPerBlock;
  layout.ShortDataCodewords = layout.DataCodewords / layout.Blocks;
  // The remainder goes one codeword each to the last blocks. Version 5-Q has 134 - 4 * 18 = 62
  // data codewords in 4 blocks: two of 15, then two of 16.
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
  // Rounds span / (n - 1) up to an even number. Version 15 has n = 4 and span 64, so the step is
  // 22 and the centres are 6, 26, 48 and 70.
  const int step = version == 32 ? 26 : (span + 2 * (n - 1) - 1) / (2 * (n - 1)) * 2;
  std::vector<int> centres(static_cast<std::size_t>(n));
  centres[0] = 6;
  // Counts back from the last centre, which leaves any shortfall of the rounding in the first gap.
  for (int i = 1; i < n; ++i) centres[static_cast<std::size_t>(i)] = last - (n - 1 - i) * step;
  return centres;
}

namespace {

// Power and logarithm tables of GF(256), which turn a product into a sum of exponents. Addition in
// this field is XOR, which is why no subtraction appears in the code that uses it.
struct GaloisField {
  std::array<uint8_t, 512> exp{};  // doubled so that a product needs no modulo
  std::array<int, 256> log{};

  constexpr GaloisField() {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[static_cast<std::size_t>(i)] = static_cast<uint8_t>(x);
      log[static_cast<std::size_t>(x)] = i;
      x <<= 1;
      // Reduces by the field's polynomial to bring x back under 256: 0x80 doubled is 0x100, which
      // becomes 0x1D.
      if (x & 0x100) x ^= 0x11D;
    }
    // The powers repeat after 255. Two logarithms add up to at most 508, which stays inside the
    // 512 entries.
    for (std::size_t i = 255; i < exp.size(); ++i) exp[i] = exp[i - 255];
  }

  constexpr uint8_t Multiply(uint8_t a, uint8_t b) const {
    // Zero has no logarithm; its table entry is just the initial 0 and would give a wrong product.
    if (a == 0 || b == 0) return 0;
    return exp[static_cast<std::size_t>(log[a] + log[b])];
  }
};

constexpr GaloisField kField;

// Coefficients of (x - a^0)(x - a^1)...(x - a^(degree-1)) below the leading 1,
// highest power first.
std::vector<uint8_t> Generator(int degree) {
  // The degree must be at least 1, since back() needs an element; the table's smallest is 7.
  std::vector<uint8_t> g(static_cast<std::size_t>(degree), 0);
  g.back() = 1;  // the polynomial 1, as the lowest coefficient
  for (int i = 0; i < degree; ++i) {
    const uint8_t root = kField.exp[static_cast<std::size_t>(i)];
    // Multiply by (x + root): shift up one power and add root times the old.
    for (std::size_t j = 0; j < g.size(); ++j) {
      // Going upwards, g[j + 1] still holds its old value here. For degree 2 the vector goes from
      // {0, 1} to {1, 1} to {3, 2}, that is x^2 + 3x + 2, the leading 1 having been shifted out.
      const uint8_t next = j + 1 < g.size() ? g[j + 1] : 0;
      g[j] = kField.Multiply(g[j], root) ^ next;
    }
  }
  return g;
}

}  // namespace

// Polynomial long division kept in a shift register: each data byte cancels the leading term, and
// what is left at the end is the block's error correction, highest power first.
std::vector<uint8_t> QrErrorCorrection(std::span<const uint8_t> data, int eccCount) {
  const std::vector<uint8_t> g = Generator(eccCount);
  std::vector<uint8_t> remainder(g.size(), 0);
  for (uint8_t d : data) {
    // The generator's implied leading 1 makes this the quotient term itself, with no division
    // needed.
    const uint8_t factor = d ^ remainder.front();
    for (std::size_t j = 0; j + 1 < remainder.size(); ++j)
      remainder[j] = remainder[j + 1] ^ kField.Multiply(g[j], factor);
    remainder.back() = kField.Multiply(g.back(), factor);
  }
  return remainder;
}

namespace {

constexpr int kModeCount = 3;
// Indexed by QrMode, like the costs and count widths, so these tables must keep the order numeric,
// alphanumeric, byte.
constexpr std::array<uint32_t, kModeCount> kModeIndicator = {0x1, 0x2, 0x4};
constexpr uint32_t kEciIndicator = 0x7;

// Costs in sixths of a bit, so that a digit (10 bits per 3) and an
// alphanumeric character (11 bits per 2) cost whole numbers; a segment's data
// takes exactly its characters' sum rounded up to a whole bit.
constexpr std::array<int, kModeCount> kSixthsPerCharacter = {20, 33, 48};

int AlphanumericValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  switch (c) {
    case ' ':
      return 36;
    case '$':
      return 37;
    case '%':
      return 38;
    case '*':
      return 39;
    case '+':
      return 40;
    case '-':
      return 41;
    case '.':
      return 42;
    case '/':
      return 43;
    case ':':
      return 44;
    default:
      return -1;
  }
}

// Lower-case letters are not alphanumeric and need byte mode. Byte mode takes any value, so
// SegmentQr can always reach the end of its input.
bool Encodable(unsigned char c, QrMode mode) {
  switch (mode) {
    case QrMode::Numeric:
      return c >= '0' && c <= '9';
    case QrMode::Alphanumeric:
      return AlphanumericValue(c) >= 0;
    case QrMode::Byte:
      return true;
  }
  return false;
}

// One digit costs 20 sixths and rounds to 24, or 4 bits; two cost 40 and round to 42, or 7 bits.
// These match DataBits.
int RoundUpToBit(int sixths) { return (sixths + 5) / 6 * 6; }

std::size_t DataBits(QrMode mode, std::size_t length) {
  switch (mode) {
    case QrMode::Numeric:
      return 10 * (length / 3) + std::array<std::size_t, 3>{0, 4, 7}[length % 3];
    case QrMode::Alphanumeric:
      return 11 * (length / 2) + 6 * (length % 2);
    case QrMode::Byte:
      return 8 * length;
  }
  return 0;
}

// An ECI designator takes one, two or three bytes, marked by its leading bits.
int EciDesignatorBits(int eci) { return eci < 128 ? 8 : eci < 16384 ? 16 : 24; }
// The leading bits are 0, 10 or 110 for one, two or three bytes: 128 becomes 0x8080.
uint32_t EciDesignator(int eci) {
  const auto value = static_cast<uint32_t>(eci);
  return eci < 128 ? value : eci < 16384 ? (0x8000 | value) : (0xC00000 | value);
}

// Packs values into bytes, highest bit first. Take moves the bytes out but leaves the bit count,
// so it must be the last call.
class BitWriter {
 public:
  explicit BitWriter(std::size_t capacity) { bytes_.reserve(capacity); }

  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  std::size_t Bits() const { return used_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
  std::size_t used_ = 0;
};

void PutData(BitWriter& out, QrMode mode, std::string_view text) {
  switch (mode) {
    case QrMode::Numeric:
      for (std::size_t i = 0; i < text.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, text.size() - i);
        uint32_t value = 0;
        for (std::size_t k = 0; k < n; ++k)
          value = value * 10 + static_cast<uint32_t>(text[i + k] - '0');
        // Three digits take 10 bits, two take 7 and one takes 4: "1234" is written as 123 in 10
        // bits and 4 in 4.
        out.Put(value, static_cast<int>(3 * n + 1));
      }
      break;
    case QrMode::Alphanumeric: {
      const auto value = [&](std::size_t i) {
        return static_cast<uint32_t>(AlphanumericValue(static_cast<unsigned char>(text[i])));
      };
      for (std::size_t i = 0; i < text.size(); i += 2) {
        // A pair is a two-digit number in base 45: "AB" is 10 * 45 + 11 = 461. The largest, 2024,
        // still fits in 11 bits. An odd last character takes 6 bits.
        if (i + 1 < text.size())
          out.Put(value(i) * 45 + value(i + 1), 11);
        else
          out.Put(value(i), 6);
      }
      break;
    }
    case QrMode::Byte:
      for (char c : text) out.Put(static_cast<unsigned char>(c), 8);
      break;
  }
}

}  // namespace

// Width of a segment's character count field. It grows at versions 10 and 27, which is why a
// segmentation holds only within one of the three ranges.
int QrCountBits(QrMode mode, int version) {
  static constexpr int kBits[kModeCount][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}};
  const int group = version <= 9 ? 0 : version <= 26 ? 1 : 2;
  return kBits[static_cast<int>(mode)][group];
}

// Finds the cheapest split into modes by dynamic programming over the bytes: for each possible
// mode of the current byte it keeps the best cost of everything before it, then walks the recorded
// choices back from the end.
std::vector<QrSegment> SegmentQr(std::string_view bytes, int version) {
  const std::size_t n = bytes.size();
  if (n == 0) return {};
  // Half the maximum marks an unreachable mode and leaves room for RoundUpToBit to add to it
  // without overflow.
  constexpr int kNone = std::numeric_limits<int>::max() / 2;
  std::array<int, kModeCount> header{};
  for (int m = 0; m < kModeCount; ++m)
    header[static_cast<std::size_t>(m)] = 6 * (4 + QrCountBits(static_cast<QrMode>(m), version));

  // cost[m]: the cheapest stream so far whose last segment is in mode m, that
  // segment's data not yet rounded; from[i][m]: the mode of byte i - 1 on it.
  std::array<int, kModeCount> cost;
  cost.fill(kNone);
  std::vector<std::array<uint8_t, kModeCount>> from(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::array<int, kModeCount> next;
    next.fill(kNone);
    for (int k = 0; k < kModeCount; ++k) {
      const auto ks = static_cast<std::size_t>(k);
      if (!Encodable(c, static_cast<QrMode>(k))) continue;
      int best = i == 0 ? header[ks] : kNone;
      uint8_t bestFrom = static_cast<uint8_t>(k);
      for (int j = 0; i > 0 && j < kModeCount; ++j) {
        const auto js = static_cast<std::size_t>(j);
        if (cost[js] >= kNone) continue;
        // Changing mode closes the old segment at a whole bit and pays for a new header. For "A1"
        // in version 1, staying alphanumeric costs 78 + 33 + 33 = 144 sixths, while turning to
        // numeric costs 114 + 84 + 20 = 218, so there is one segment.
        const int via = j == k ? cost[js] : RoundUpToBit(cost[js]) + header[ks];
        if (via < best) {
          best = via;
          bestFrom = static_cast<uint8_t>(j);
        }
      }
      next[ks] = best + kSixthsPerCharacter[ks];
      from[i][ks] = bestFrom;
    }
    cost = next;
  }

  // The last segment is padded to a whole bit too, so the rounded costs are compared; equal costs
  // keep the lower mode.
  int mode = 0;
  for (int m = 1; m < kModeCount; ++m)
    if (RoundUpToBit(cost[static_cast<std::size_t>(m)]) <
        RoundUpToBit(cost[static_cast<std::size_t>(mode)]))
      mode = m;
  std::vector<QrSegment> segments;
  // Runs backwards, so each segment grows towards its start and the list comes out in reverse
  // order.
  for (std::size_t i = n; i-- > 0;) {
    if (segments.empty() || segments.back().Mode != static_cast<QrMode>(mode))
      segments.push_back(QrSegment{static_cast<QrMode>(mode), i + 1, 0});
    QrSegment& s = segments.back();
    s.Begin = i;
    ++s.Length;
    // The recorded mode belongs to the byte before this one, which the next round handles.
    mode = from[i][static_cast<std::size_t>(mode)];
  }
  std::reverse(segments.begin(), segments.end());
  return segments;
}

// Length of the whole stream without terminator or padding. A negative eci means that no
// designator is written.
std::size_t QrStreamBits(std::span<const QrSegment> segments, int version, int eci) {
  std::size_t bits = eci < 0 ? 0 : 4 + static_cast<std::size_t>(EciDesignatorBits(eci));
  for (const QrSegment& s : segments) {
    const int countBits = QrCountBits(s.Mode, version);
    // The length does not fit its count field, so the result is made too large for any capacity to
    // accept.
    if (s.Length >> countBits) return std::numeric_limits<std::size_t>::max();
    bits += 4 + static_cast<std::size_t>(countBits) + DataBits(s.Mode, s.Length);
  }
  return bits;
}

// The segments must have been made for a version with the same count widths, and their stream must
// fit the capacity: otherwise the unsigned subtraction for the terminator wraps round.
std::vector<uint8_t> QrDataCodewords(std::string_view bytes, std::span<const QrSegment> segments,
                                     int version, int eci, int capacity) {
  const std::size_t capacityBits = 8 * static_cast<std::size_t>(capacity);
  BitWriter out(static_cast<std::size_t>(capacity));
  if (eci >= 0) {
    out.Put(kEciIndicator, 4);
    out.Put(EciDesignator(eci), EciDesignatorBits(eci));
  }
  for (const QrSegment& s : segments) {
    out.Put(kModeIndicator[static_cast<std::size_t>(s.Mode)], 4);
    out.Put(static_cast<uint32_t>(s.Length), QrCountBits(s.Mode, version));
    PutData(out, s.Mode, bytes.substr(s.Begin, s.Length));
  }
  // The terminator is four zero bits, or fewer when less room is left.
  out.Put(0, static_cast<int>(std::min<std::size_t>(4, capacityBits - out.Bits())));
  // Fills up the byte, so that the padding below starts on a codeword boundary.
  out.Put(0, static_cast<int>((8 - out.Bits() % 8) % 8));
  // Alternates 0xEC and 0x11. "A1" in version 1-L takes 24 bits, 28 with the terminator and 32
  // after filling up, so 15 of the 19 codewords are padding.
  for (uint32_t pad = 0xEC; out.Bits() < capacityBits; pad ^= 0xEC ^ 0x11) out.Put(pad, 8);
  return out.Take();
}

namespace {

constexpr int kRunPoints = 3;       // a run of five, and one more per module beyond
constexpr int kBlockPoints = 3;     // each 2 x 2 block of one colour
constexpr int kFinderPoints = 40;   // each finder-like pattern
constexpr int kBalancePoints = 10;  // each 5 % of dark share away from 50 %

// Rules 1 and 3 along one row or column.
int LinePenalty(const std::vector<uint8_t>& line) {
  const int n = static_cast<int>(line.size());
  int points = 0;
  for (int start = 0; start < n;) {
    int end = start;
    while (end < n && line[end] == line[start]) ++end;
    // A run of seven scores 3 + 2 = 5 points.
    if (end - start >= 5) points += kRunPoints + (end - start - 5);
    start = end;
  }
  // Outside the symbol lies the light quiet zone.
  auto lightFrom = [&](int from) {
    // Positions beyond either end are skipped and so count as light.
    for (int i = from; i < from + 4; ++i)
      if (i >= 0 && i < n && line[i]) return false;
    return true;
  };
  static constexpr uint8_t kFinder[] = {1, 0, 1, 1, 1, 0, 1};
  for (int p = 0; p + 7 <= n; ++p) {
    bool match = true;
    for (int k = 0; k < 7 && match; ++k) match = line[p + k] == kFinder[k];
    // Light on both sides still scores once.
    if (match && (lightFrom(p - 4) || lightFrom(p + 7))) points += kFinderPoints;
  }
  return points;
}

}  // namespace

bool QrMaskInverts(int mask, int x, int y) {
  const int i = y, j = x;  // the standard's row and column
  switch (mask) {
    case 0:
      return (i + j) % 2 == 0;
    case 1:
      return i % 2 == 0;
    case 2:
      return j % 3 == 0;
    case 3:
      return (i + j) % 3 == 0;
    case 4:
      return (i / 2 + j / 3) % 2 == 0;
    case 5:
      // True just when i * j is a multiple of 6, as both remainders must be zero.
      return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
      return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    case 7:
      return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    default:
      return false;
  }
}

// Scores a finished symbol, given row by row with one byte of 0 or 1 per module; lower is better.
int QrPenalty(std::span<const uint8_t> modules, int size) {
  const auto at = [&](int x, int y) { return modules[static_cast<std::size_t>(y) * size + x]; };
  int points = 0;
  std::vector<uint8_t> line(static_cast<std::size_t>(size));
  for (int a = 0; a < size; ++a) {
    for (int b = 0; b < size; ++b) line[b] = at(b, a);
    points += LinePenalty(line);
    for (int b = 0; b < size; ++b) line[b] = at(a, b);
    points += LinePenalty(line);
  }
  long dark = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      dark += at(x, y);
      // Blocks may overlap: a 3 x 3 area of one colour holds four of them and scores 12.
      if (x + 1 < size && y + 1 < size && at(x, y) == at(x + 1, y) && at(x, y) == at(x, y + 1) &&
          at(x, y) == at(x + 1, y + 1))
        points += kBlockPoints;
    }
  const long total = static_cast<long>(size) * size;
  // Whole steps of 5 % only: 60 % dark gives 2 steps and 20 points, 52 % gives none.
  points += kBalancePoints * static_cast<int>(std::labs(20 * dark - 10 * total) / total);
  return points;
}

namespace {

// The remainder of value * 2^(degree of generator) divided by generator, over GF(2).
uint32_t BchRemainder(uint32_t value, uint32_t generator) {
  const int degree = std::bit_width(generator) - 1;
  uint32_t r = value << degree;
  // Clears the bits from the top down, as in long division with XOR for subtraction; what stays is
  // below the generator's degree, 10 for 0x537 and 12 for 0x1F25.
  for (int bit = 31; bit >= degree; --bit)
    if ((r >> bit) & 1) r ^= generator << (bit - degree);
  return r;
}

bool Bit(uint32_t value, int i) { return (value >> i) & 1; }

}  // namespace

uint32_t QrFormatBits(QrLevel level, int mask) {
  static constexpr uint32_t kLevelBits[] = {0b01, 0b00, 0b11, 0b10};  // L, M, Q, H
  const uint32_t data = kLevelBits[static_cast<int>(level)] << 3 | static_cast<uint32_t>(mask);
  // The final XOR keeps the field from being all light: level M with mask 0 has data 0 and would
  // otherwise give 15 zero bits.
  return (data << 10 | BchRemainder(data, 0x537)) ^ 0x5412;
}

uint32_t QrVersionBits(int version) {
  const auto v = static_cast<uint32_t>(version);
  // Six bits of version above a 12-bit remainder: version 7 gives 0x07C94. No XOR is needed, as
  // the version is never zero here.
  return v << 12 | BchRemainder(v, 0x1F25);
}

// Draws all that does not depend on the data. Later steps overwrite earlier ones, so the order
// matters: the finders cover the ends of the timing lines. size_ and modules_ must be declared
// before function_, whose initialiser reads them.
QrMatrix::QrMatrix(int version)
    : size_(QrSize(version)),
      modules_(static_cast<std::size_t>(size_) * size_, 0),
      function_(modules_.size(), 0) {
  for (int i = 0; i < size_; ++i) {
    SetFunction(6, i, i % 2 == 0);
    SetFunction(i, 6, i % 2 == 0);
  }
  DrawFinder(0, 0);
  DrawFinder(size_ - 7, 0);
  DrawFinder(0, size_ - 7);
  const std::vector<int> centres = QrAlignmentCentres(version);
  const int last = centres.empty() ? 0 : centres.back();
  for (int cy : centres)
    for (int cx : centres) {
      const bool underFinder =
          (cx == 6 && cy == 6) || (cx == 6 && cy == last) || (cx == last && cy == 6);
      if (!underFinder) DrawAlignment(cx, cy);
    }
  // Reserve the format information's places; the dark module beside them is fixed.
  for (int i = 0; i < 9; ++i) {
    // At 6 both positions belong to the timing patterns, whose dark modules would be erased.
    if (i != 6) {
      SetFunction(8, i, false);
      SetFunction(i, 8, false);
    }
  }
  for (int i = 0; i < 8; ++i) {
    SetFunction(size_ - 1 - i, 8, false);
    SetFunction(8, size_ - 1 - i, false);
  }
  // Must follow the loop above, which has just set this module light.
  SetFunction(8, size_ - 8, true);
  if (version >= 7) DrawVersion(version);
}

// Flags the module for good: PlaceCodewords and ApplyMask pass over it, while drawing it again
// stays possible, as DrawFormat needs.
void QrMatrix::SetFunction(int x, int y, bool dark) {
  modules_[Index(x, y)] = dark;
  function_[Index(x, y)] = 1;
}

void QrMatrix::DrawFinder(int left, int top) {
  // The 7 x 7 pattern and its light separator, clipped to the symbol.
  for (int dy = -1; dy <= 7; ++dy)
    for (int dx = -1; dx <= 7; ++dx) {
      const int x = left + dx, y = top + dy;
      if (x < 0 || y < 0 || x >= size_ || y >= size_) continue;
      // Distance from the centre in square rings: 0 and 1 are the dark core, 2 is light, 3 the
      // dark border and 4 the separator.
      const int ring = std::max(std::abs(dx - 3), std::abs(dy - 3));
      SetFunction(x, y, ring != 2 && ring != 4);
    }
}

void QrMatrix::DrawAlignment(int cx, int cy) {
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      SetFunction(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
}

void QrMatrix::DrawVersion(int version) {
  const uint32_t bits = QrVersionBits(version);
  for (int i = 0; i < 18; ++i) {
    // Three modules by six, next to the separators of the upper right and lower left finders; the
    // two copies mirror each other across the diagonal.
    const int a = size_ - 11 + i % 3, b = i / 3;
    SetFunction(b, a, Bit(bits, i));  // lower left
    SetFunction(a, b, Bit(bits, i));  // upper right
  }
}

void QrMatrix::DrawFormat(QrLevel level, int mask) {
  const uint32_t bits = QrFormatBits(level, mask);
  // Around the upper left finder: bits 0 to 7 up column 8, 8 to 14 along row 8.
  for (int i = 0; i < 6; ++i) SetFunction(8, i, Bit(bits, i));
  // Row 6 is skipped here, and column 6 below, because the timing patterns cross there.
  SetFunction(8, 7, Bit(bits, 6));
  SetFunction(8, 8, Bit(bits, 7));
  SetFunction(7, 8, Bit(bits, 8));
  for (int i = 9; i < 15; ++i) SetFunction(14 - i, 8, Bit(bits, i));
  // The copy: bits 0 to 7 along row 8 from the right, 8 to 14 down column 8.
  for (int i = 0; i < 8; ++i) SetFunction(size_ - 1 - i, 8, Bit(bits, i));
  // Starts at size_ - 7, just below the fixed dark module, which stays as it is.
  for (int i = 8; i < 15; ++i) SetFunction(8, size_ - 15 + i, Bit(bits, i));
}

// Fills strips two columns wide from right to left, alternately upward and downward, taking the
// right module of each row first and each codeword's highest bit first.
void QrMatrix::PlaceCodewords(std::span<const uint8_t> codewords) {
  const std::size_t bits = codewords.size() * 8;
  std::size_t i = 0;
  bool upward = true;
  for (int right = size_ - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;  // the vertical timing pattern takes a column of its own
    for (int step = 0; step < size_; ++step) {
      const int y = upward ? size_ - 1 - step : step;
      for (int x = right; x >= right - 1; --x) {
        // A function module uses up no bit. Modules left after the last codeword stay light until
        // the mask is applied.
        if (function_[Index(x, y)] || i >= bits) continue;
        modules_[Index(x, y)] = (codewords[i / 8] >> (7 - i % 8)) & 1;
        ++i;
      }
    }
    upward = !upward;
  }
}

// An XOR, so a second call with the same mask undoes the first.
void QrMatrix::ApplyMask(int mask) {
  for (int y = 0; y < size_; ++y)
    for (int x = 0; x < size_; ++x)
      if (!function_[Index(x, y)] && QrMaskInverts(mask, x, y)) modules_[Index(x, y)] ^= 1;
}

namespace {

// The most characters any symbol holds: digits in version 40-L.
constexpr std::size_t kMostCharacters = 7089;
constexpr int kLargestEci = 999999;  // six decimal digits

// The segments go with the version: their count fields have the widths of its range.
struct Fit {
  int version;
  std::vector<QrSegment> segments;
};

bool SameCountBits(int versionA, int versionB) {
  for (QrMode mode : {QrMode::Numeric, QrMode::Alphanumeric, QrMode::Byte})
    if (QrCountBits(mode, versionA) != QrCountBits(mode, versionB)) return false;
  return true;
}

// Tries the versions upward, segmenting again only at 1, 10 and 27. Empty input has no segments
// and fits version 1; nullopt means that even the largest version is too small.
std::optional<Fit> SmallestVersion(std::string_view bytes, QrLevel level, int eci) {
  std::vector<QrSegment> segments;
  int segmentedFor = 0;
  for (int v = kQrMinVersion; v <= kQrMaxVersion; ++v) {
    // The best segmentation changes only where the count indicators grow.
    if (segmentedFor == 0 || !SameCountBits(v, segmentedFor)) {
      segments = SegmentQr(bytes, v);
      segmentedFor = v;
    }
    const std::size_t capacity = 8 * static_cast<std::size_t>(QrBlocks(v, level).DataCodewords);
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
    const std::size_t length =
        static_cast<std::size_t>(layout.ShortDataCodewords + (b < layout.ShortBlocks ? 0 : 1));
    blocks.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at),
                        data.begin() + static_cast<std::ptrdiff_t>(at + length));
    ecc.push_back(QrErrorCorrection(blocks.back(), layout.EccPerBlock));
    at += length;
  }
  std::vector<uint8_t> out;
  out.reserve(static_cast<std::size_t>(layout.TotalCodewords));
  // The extra round, at i equal to the short length, finds codewords only in the long blocks. In
  // version 5-Q it takes two after 15 rounds of four, 62 in all.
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
    // Each trial starts from a fresh copy, since masks would otherwise pile up. The format
    // information is drawn as well because it counts in the penalty.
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

// On failure the symbol comes back with nothing but Level set; Valid becomes true only after the
// last check.
QrSymbol EncodeQr(std::string_view bytes, QrLevel level, const QrOptions& options) {
  QrSymbol symbol;
  symbol.Level = level;
  // Refuses hopeless lengths before SegmentQr allocates a row for each byte, and an ECI number too
  // large for its designator.
  if (bytes.size() > kMostCharacters || options.Eci > kLargestEci) return symbol;
  std::optional<Fit> fit = SmallestVersion(bytes, level, options.Eci);
  if (!fit) return symbol;

  const QrBlockLayout layout = QrBlocks(fit->version, level);
  QrMatrix matrix(fit->version);
  matrix.PlaceCodewords(Interleave(
      QrDataCodewords(bytes, fit->segments, fit->version, options.Eci, layout.DataCodewords),
      layout));

  const int mask = options.Mask == kQrAutoMask ? ChooseMask(matrix, level) : options.Mask;
  // Only a mask named by the caller can be out of range; ChooseMask returns one below kQrMasks.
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
