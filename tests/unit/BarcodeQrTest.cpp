// The QR encoder's parts against the standard's worked examples and tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BarcodeQr.h"

namespace kolvex {
namespace {

struct CodewordCase {
  std::string text;
  std::vector<uint8_t> data;  // version 1-M: 16 data codewords
  std::vector<uint8_t> ecc;   // and 10 error correction codewords
};

TEST(QrCodeCodewords, WorkedExamplesOfVersion1M) {
  const CodewordCase cases[] = {
      {"01234567",
       {16, 32, 12, 86, 97, 128, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17},
       {165, 36, 212, 193, 237, 54, 199, 135, 44, 85}},
      {"HELLO WORLD",
       {32, 91, 11, 120, 209, 114, 220, 77, 67, 64, 236, 17, 236, 17, 236, 17},
       {196, 35, 39, 119, 235, 215, 231, 226, 93, 23}},
  };
  for (const CodewordCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<QrSegment> segments = SegmentQr(c.text, 1);
    const std::vector<uint8_t> data = QrDataCodewords(c.text, segments, 1, kQrNoEci, 16);
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(QrErrorCorrection(data, 10), c.ecc);
  }
}

TEST(QrCodeCodewords, EciHeaderComesFirst) {
  // 0111, designator 26 in one byte, then byte mode: 0100, count 1, 'a'.
  const std::string text = "a";
  const std::vector<uint8_t> data = QrDataCodewords(text, SegmentQr(text, 1), 1, kQrEciUtf8, 4);
  EXPECT_EQ(data, (std::vector<uint8_t>{0x71, 0xA4, 0x01, 0x61}));
}

TEST(QrCodeInformation, FormatAndVersionBitsOfTheStandardsTables) {
  EXPECT_EQ(QrFormatBits(QrLevel::L, 0), 0b111011111000100u);
  EXPECT_EQ(QrFormatBits(QrLevel::M, 0), 0b101010000010010u);
  EXPECT_EQ(QrFormatBits(QrLevel::Q, 0), 0b011010101011111u);
  EXPECT_EQ(QrFormatBits(QrLevel::H, 0), 0b001011010001001u);
  EXPECT_EQ(QrFormatBits(QrLevel::M, 5), 0b100000011001110u);
  EXPECT_EQ(QrFormatBits(QrLevel::H, 7), 0b000100000111011u);
  EXPECT_EQ(QrVersionBits(7), 0x07C94u);
  EXPECT_EQ(QrVersionBits(21), 0x15683u);
  EXPECT_EQ(QrVersionBits(40), 0x28C69u);
}

// Small matrices whose points are counted by hand: a checkerboard scores
// nothing, so each change to it shows one rule; on a light background every
// rule counts.
struct PenaltyCase {
  const char* name;
  std::vector<std::pair<int, int>> darkened;  // modules made dark on the background
  bool lightBackground;                       // or a checkerboard
  int points;
};

TEST(QrCodePenalty, EachRuleCountedAsTheStandardSays) {
  constexpr int kSize = 21;
  std::vector<std::pair<int, int>> row10;
  for (int x = 0; x < kSize; ++x) row10.emplace_back(x, 10);
  const PenaltyCase cases[] = {
      {"checkerboard", {}, false, 0},
      // 42 runs of 21: 3 + 16 each; 400 blocks of 3; no dark module: 10 x 10.
      {"all light", {}, true, 42 * 19 + 400 * 3 + 100},
      {"one dark row", row10, false, 3 + 16},
      {"one 2x2 block", {{11, 10}, {10, 11}}, false, 3},
      // 1011101 at the left edge of row 10, the light quiet zone before it.
      {"finder-like pattern beside the quiet zone", {{3, 10}}, false, 40},
      // 1011101 in the middle of row 10, light on both sides: counted once;
      // runs of 7 and of 10 beside it, 384 blocks left, 1 % dark: 9 x 10.
      {"finder-like pattern on light",
       {{7, 10}, {9, 10}, {10, 10}, {11, 10}, {13, 10}},
       true,
       20 * 19 + 2 * 5 + 16 * 19 + 5 * 16 + 384 * 3 + 40 + 90},
  };
  for (const PenaltyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> modules(kSize * kSize, 0);
    for (int y = 0; y < kSize && !c.lightBackground; ++y)
      for (int x = 0; x < kSize; ++x) modules[y * kSize + x] = (x + y) % 2 == 0;
    for (auto [x, y] : c.darkened) modules[y * kSize + x] = 1;
    EXPECT_EQ(QrPenalty(modules, kSize), c.points);
  }
}

constexpr QrMode kModes[] = {QrMode::Numeric, QrMode::Alphanumeric, QrMode::Byte};

// The shortest stream over every way of giving each byte a mode it can take.
std::size_t ShortestByTrial(const std::string& text, int version) {
  const auto fits = [](unsigned char c, QrMode mode) {
    const std::string alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    if (mode == QrMode::Numeric) return c >= '0' && c <= '9';
    if (mode == QrMode::Alphanumeric) return alnum.find(static_cast<char>(c)) != std::string::npos;
    return true;
  };
  const auto bits = [&](QrMode mode, std::size_t n) {
    const std::size_t data = mode == QrMode::Numeric
                                 ? 10 * (n / 3) + (n % 3 == 0 ? 0 : 3 * (n % 3) + 1)
                             : mode == QrMode::Alphanumeric ? 11 * (n / 2) + 6 * (n % 2)
                                                            : 8 * n;
    return 4 + QrCountBits(mode, version) + data;
  };
  std::size_t best = SIZE_MAX;
  std::vector<QrMode> modes(text.size());
  const auto walk = [&](auto&& self, std::size_t i) -> void {
    if (i == text.size()) {
      std::size_t total = 0;
      for (std::size_t start = 0; start < text.size();) {
        std::size_t end = start;
        while (end < text.size() && modes[end] == modes[start]) ++end;
        total += bits(modes[start], end - start);
        start = end;
      }
      best = std::min(best, total);
      return;
    }
    for (QrMode mode : kModes)
      if (fits(static_cast<unsigned char>(text[i]), mode)) {
        modes[i] = mode;
        self(self, i + 1);
      }
  };
  walk(walk, 0);
  return best;
}

TEST(QrCodeSegments, NoOtherSegmentationIsShorter) {
  const std::string texts[] = {
      "0123456789",
      "A1B2C3D4E5",
      "abc0123456",
      "12AB34cd56",
      "HTTP://A.B",
      "9999a99999",
      "AAAAA11111",
      "a111111b",
      "ABCDEFG12a",
      "\xc3\xa9"
      "12345678",
      "1A2345678B",
      "8509a 029B",
      "1080BaA129B",
  };
  for (int version : {1, 10, 27})
    for (const std::string& text : texts) {
      SCOPED_TRACE(text + " version " + std::to_string(version));
      const std::vector<QrSegment> segments = SegmentQr(text, version);
      std::size_t next = 0;
      for (const QrSegment& s : segments) {
        EXPECT_EQ(s.Begin, next);
        next = s.Begin + s.Length;
      }
      EXPECT_EQ(next, text.size());
      EXPECT_EQ(QrStreamBits(segments, version, kQrNoEci), ShortestByTrial(text, version));
    }
}

TEST(QrCodeSegments, ModesForTypicalData) {
  struct SegmentCase {
    std::string text;
    std::vector<QrSegment> segments;
  };
  const SegmentCase cases[] = {
      {"", {}},
      {"20240315", {{QrMode::Numeric, 0, 8}}},
      {"FAC-2024/000123", {{QrMode::Alphanumeric, 0, 15}}},
      {"nif=B12345678901234", {{QrMode::Byte, 0, 5}, {QrMode::Numeric, 5, 14}}},
      {"Total 1234567890123", {{QrMode::Byte, 0, 6}, {QrMode::Numeric, 6, 13}}},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SegmentQr(c.text, 1), c.segments);
  }
}

// The standard's capacities of versions 1 and 40: the most that fits, and
// one character more.
struct CapacityCase {
  QrLevel level;
  char character;  // a digit, an alphanumeric character or a byte
  std::size_t version1;
  std::size_t version40;
};

TEST(QrCodeCapacity, TheMostThatFitsVersions1And40) {
  const CapacityCase cases[] = {
      {QrLevel::L, '7', 41, 7089}, {QrLevel::L, 'K', 25, 4296}, {QrLevel::L, 'k', 17, 2953},
      {QrLevel::M, '7', 34, 5596}, {QrLevel::M, 'K', 20, 3391}, {QrLevel::M, 'k', 14, 2331},
      {QrLevel::Q, '7', 27, 3993}, {QrLevel::Q, 'K', 16, 2420}, {QrLevel::Q, 'k', 11, 1663},
      {QrLevel::H, '7', 17, 3057}, {QrLevel::H, 'K', 10, 1852}, {QrLevel::H, 'k', 7, 1273},
  };
  for (const CapacityCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.character) + " level " +
                 std::to_string(static_cast<int>(c.level)));
    const QrOptions mask0{.Mask = 0};  // the choice of mask does not matter here
    EXPECT_EQ(EncodeQr(std::string(c.version1, c.character), c.level, mask0).Version, 1);
    EXPECT_EQ(EncodeQr(std::string(c.version1 + 1, c.character), c.level, mask0).Version, 2);
    const QrSymbol largest = EncodeQr(std::string(c.version40, c.character), c.level, mask0);
    EXPECT_TRUE(largest.Valid);
    EXPECT_EQ(largest.Version, 40);
    EXPECT_EQ(largest.Size, 177);
    EXPECT_FALSE(EncodeQr(std::string(c.version40 + 1, c.character), c.level, mask0).Valid);
  }
}

TEST(QrCodeSymbol, EdgeCases) {
  const QrSymbol empty = EncodeQr("", QrLevel::M);
  EXPECT_TRUE(empty.Valid);
  EXPECT_EQ(empty.Version, 1);
  EXPECT_EQ(empty.Modules.size(), 21u * 21u);
  // An ECI header takes room: 17 bytes fill version 1-L, not with the header.
  EXPECT_EQ(EncodeQr(std::string(17, 'k'), QrLevel::L, {.Eci = kQrEciUtf8}).Version, 2);
  EXPECT_FALSE(EncodeQr("k", QrLevel::M, {.Mask = 8}).Valid);
  EXPECT_FALSE(EncodeQr(std::string(100000, '7'), QrLevel::L).Valid);
  const QrSymbol forced = EncodeQr("Kolvex", QrLevel::Q, {.Mask = 6});
  EXPECT_EQ(forced.Mask, 6);
  EXPECT_EQ(forced.Level, QrLevel::Q);
}

}  // namespace
}  // namespace kolvex
