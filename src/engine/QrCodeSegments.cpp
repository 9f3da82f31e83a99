/*
 * Turns input bytes into data codewords. SegmentQr chooses the cheapest split into modes,
 * QrStreamBits measures that split, and QrDataCodewords writes it out through BitWriter. Count
 * field widths depend on the version, so a split is the shortest only for the version it was made
 * for, and measuring and writing must use the same one. Segments hold positions, not text, so
 * writing needs the same bytes that were split.
 */
#include "engine/QrCodeSegments.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kolvex {
namespace {

constexpr int kModeCount = 3;
// Indexed by QrMode's value, like the other tables of kModeCount entries, so their order must
// follow the enum.
constexpr std::array<uint32_t, kModeCount> kModeIndicator = {0x1, 0x2, 0x4};
constexpr uint32_t kEciIndicator = 0x7;

// Costs in sixths of a bit, so that a digit (10 bits per 3) and an
// alphanumeric character (11 bits per 2) cost whole numbers; a segment's data
// takes exactly its characters' sum rounded up to a whole bit.
constexpr std::array<int, kModeCount> kSixthsPerCharacter = {20, 33, 48};

// Digits take 0 to 9 and capitals 10 to 35, so 45 values exist in all; lower case gives -1 and
// needs byte mode.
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

// One digit costs 20 sixths and rounds to 24, the 4 bits that DataBits gives for it.
int RoundUpToBit(int sixths) { return (sixths + 5) / 6 * 6; }

std::size_t DataBits(QrMode mode, std::size_t length) {
  switch (mode) {
    case QrMode::Numeric:
      // Five digits take 10 bits for the first three and 7 for the other two, 17 in all.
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
// The marker bits sit above the value: 200 becomes 0x80C8, written in 16 bits.
uint32_t EciDesignator(int eci) {
  const auto value = static_cast<uint32_t>(eci);
  return eci < 128 ? value : eci < 16384 ? (0x8000 | value) : (0xC00000 | value);
}

class BitWriter {
 public:
  explicit BitWriter(std::size_t capacity) { bytes_.reserve(capacity); }

  // Writes the highest bit first. Each new byte starts as zero, so only the set bits need storing,
  // and a count of 0 writes nothing.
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
        // Groups of 3, 2 and 1 digits take 10, 7 and 4 bits. Leading zeros survive because the
        // header gives the character count: "007" is the value 7 in 10 bits.
        out.Put(value, static_cast<int>(3 * n + 1));
      }
      break;
    case QrMode::Alphanumeric: {
      const auto value = [&](std::size_t i) {
        return static_cast<uint32_t>(AlphanumericValue(static_cast<unsigned char>(text[i])));
      };
      for (std::size_t i = 0; i < text.size(); i += 2) {
        // "AB" becomes 10 * 45 + 11 = 461. The largest pair, 44 * 45 + 44 = 2024, still fits in 11
        // bits.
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

int QrCountBits(QrMode mode, int version) {
  static constexpr int kBits[kModeCount][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}};
  const int group = version <= 9 ? 0 : version <= 26 ? 1 : 2;
  return kBits[static_cast<int>(mode)][group];
}

std::vector<QrSegment> SegmentQr(std::string_view bytes, int version) {
  const std::size_t n = bytes.size();
  if (n == 0) return {};
  // Half the maximum marks a mode that cannot encode the latest byte, and leaves room for
  // RoundUpToBit to add to it without overflow.
  constexpr int kNone = std::numeric_limits<int>::max() / 2;
  std::array<int, kModeCount> header{};
  // A header is the 4 mode bits and the count field, in sixths: 6 * (4 + 10) = 84 for numeric in
  // version 1.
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
      // Byte mode accepts everything, so at least one mode stays reachable after each byte.
      if (!Encodable(c, static_cast<QrMode>(k))) continue;
      int best = i == 0 ? header[ks] : kNone;
      uint8_t bestFrom = static_cast<uint8_t>(k);
      for (int j = 0; i > 0 && j < kModeCount; ++j) {
        const auto js = static_cast<std::size_t>(j);
        if (cost[js] >= kNone) continue;
        // Staying in a mode adds no header; switching closes the old segment on a whole bit and
        // pays for a new one. Rounding waits until then because characters share bits: three
        // digits are 60 sixths, 10 bits, not three times 4.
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

  int mode = 0;
  // Compares whole bits, as the last segment ends here too; a tie keeps the lower mode.
  for (int m = 1; m < kModeCount; ++m)
    if (RoundUpToBit(cost[static_cast<std::size_t>(m)]) <
        RoundUpToBit(cost[static_cast<std::size_t>(mode)]))
      mode = m;
  std::vector<QrSegment> segments;
  // Walks back from the last byte, following from to the mode of the byte before. A new segment
  // starts empty just past byte i, and the steps below pull its start back over each byte, so the
  // list comes out last segment first.
  for (std::size_t i = n; i-- > 0;) {
    if (segments.empty() || segments.back().Mode != static_cast<QrMode>(mode))
      segments.push_back(QrSegment{static_cast<QrMode>(mode), i + 1, 0});
    QrSegment& s = segments.back();
    s.Begin = i;
    ++s.Length;
    mode = from[i][static_cast<std::size_t>(mode)];
  }
  std::reverse(segments.begin(), segments.end());
  return segments;
}

std::size_t QrStreamBits(std::span<const QrSegment> segments, int version, int eci) {
  std::size_t bits = eci < 0 ? 0 : 4 + static_cast<std::size_t>(EciDesignatorBits(eci));
  for (const QrSegment& s : segments) {
    const int countBits = QrCountBits(s.Mode, version);
    // A length too big for its count field makes the stream larger than any capacity. In version
    // 1, byte mode counts in 8 bits, so 255 bytes pass and 256 do not.
    if (s.Length >> countBits) return std::numeric_limits<std::size_t>::max();
    bits += 4 + static_cast<std::size_t>(countBits) + DataBits(s.Mode, s.Length);
  }
  return bits;
}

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
  // The terminator shrinks when space runs out: with 2 bits left, only 2 zeros are written.
  out.Put(0, static_cast<int>(std::min<std::size_t>(4, capacityBits - out.Bits())));
  // The outer modulo makes an aligned stream add 0 bits instead of 8. The padding below needs this
  // alignment to write whole bytes.
  out.Put(0, static_cast<int>((8 - out.Bits() % 8) % 8));
  // The XOR swaps the pad byte between 0xEC and 0x11 on each turn.
  for (uint32_t pad = 0xEC; out.Bits() < capacityBits; pad ^= 0xEC ^ 0x11) out.Put(pad, 8);
  return out.Take();
}

}  // namespace kolvex
