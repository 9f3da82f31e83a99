// The structure checks where the fuzzers got past them: EMF records that
// carry offsets and sizes (each part they point at must lie inside its
// record, or the metafile decoder reads past the file), and what an icon's
// entry holds.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PictureBytes.h"
#include "engine/KolvexError.h"
#include "engine/PictureDecoderChecks.h"

namespace kolvex {
namespace {

using testing::ByteVector;

// The test's red rectangle with one more record before its end.
ByteVector EmfWith(const ByteVector& record) {
  ByteVector b = testing::MakeEmf();
  b.insert(b.end() - 20, record.begin(), record.end());  // before the 20-byte end record
  testing::SetU32(b, 48, static_cast<uint32_t>(b.size()));
  testing::SetU32(b, 52, 6);
  return b;
}

// A record of the type and size, zero but for the words given at their places.
ByteVector Record(uint32_t type, uint32_t size,
                  const std::vector<std::pair<uint32_t, uint32_t>>& words) {
  ByteVector b(size, 0);
  testing::SetU32(b, 0, type);
  testing::SetU32(b, 4, size);
  for (const auto& [at, value] : words) testing::SetU32(b, at, value);
  return b;
}

// What the checks say of the bytes: empty when they pass.
std::string Refusal(const ByteVector& bytes, PictureFormat format = PictureFormat::Metafile) {
  try {
    CheckPictureBytes(format, bytes);
    return "";
  } catch (const KolvexError& e) {
    return e.what();
  }
}

// A record that keeps bitmaps as pairs of offset and size (header, bits):
// its fixed part, and where each pair starts.
struct BitmapRecord {
  const char* Name;
  uint32_t Type;
  uint32_t Fixed;
  std::vector<uint32_t> Pairs;
};

void PrintTo(const BitmapRecord& c, std::ostream* os) { *os << c.Name; }

const BitmapRecord kBitmapRecords[] = {
    {"BitBlt", 76, 100, {84}},           {"StretchBlt", 77, 108, {84}},
    {"MaskBlt", 78, 128, {84, 112}},     {"PlgBlt", 79, 140, {96, 124}},
    {"SetDIBitsToDevice", 80, 76, {48}}, {"StretchDIBits", 81, 80, {48}},
    {"CreateMonoBrush", 93, 32, {16}},   {"CreateDIBPatternBrush", 94, 32, {16}},
    {"ExtCreatePen", 95, 52, {12}},      {"AlphaBlend", 114, 108, {84}},
    {"TransparentBlt", 116, 108, {84}},
};

class EmfBitmapRecordTest : public ::testing::TestWithParam<BitmapRecord> {};

// The record's bitmap right after its fixed part: 40 bytes of header, 4 of bits.
std::vector<std::pair<uint32_t, uint32_t>> SoundPairs(const BitmapRecord& c) {
  std::vector<std::pair<uint32_t, uint32_t>> words;
  for (const uint32_t pair : c.Pairs)
    for (const auto& word : std::vector<std::pair<uint32_t, uint32_t>>{
             {pair, c.Fixed}, {pair + 4, 40}, {pair + 8, c.Fixed + 40}, {pair + 12, 4}})
      words.push_back(word);
  return words;
}

TEST_P(EmfBitmapRecordTest, ABitmapInsideItsRecordPassesOneReachingPastItIsRefused) {
  const BitmapRecord& c = GetParam();
  const uint32_t size = c.Fixed + 44;
  const auto pairs = SoundPairs(c);
  auto sound = pairs;
  sound.push_back({c.Fixed, 40});  // the header's own size
  EXPECT_EQ(Refusal(EmfWith(Record(c.Type, size, sound))), "");
  // Each offset and each size in turn 5 bytes too far.
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    auto words = sound;
    words[i].second += 5;
    const std::string refusal = Refusal(EmfWith(Record(c.Type, size, words)));
    EXPECT_NE(refusal.find("La imagen EMF no es valida: un mapa de bits ocupa"), std::string::npos)
        << "word at " << words[i].first << ": " << refusal;
    EXPECT_NE(refusal.find("y su registro tiene " + std::to_string(size)), std::string::npos)
        << refusal;
  }
}

// The header is what the decoders read first and compare whole: bits without
// one, or a header that says it is longer than its place, are refused.
TEST_P(EmfBitmapRecordTest, ABitmapIsItsWholeHeaderFirst) {
  const BitmapRecord& c = GetParam();
  const uint32_t size = c.Fixed + 44;
  const uint32_t pair = c.Pairs[0];
  for (const auto& [headerSize, told] :
       std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {40, 0}, {40, 0x10001}, {8, 8}}) {
    auto words = SoundPairs(c);
    words.push_back({pair + 4, headerSize});
    words.push_back({c.Fixed, told});
    const std::string refusal = Refusal(EmfWith(Record(c.Type, size, words)));
    EXPECT_NE(refusal.find("un mapa de bits tiene una cabecera de " + std::to_string(told)),
              std::string::npos)
        << headerSize << " bytes telling " << told << ": " << refusal;
  }
}

INSTANTIATE_TEST_SUITE_P(Records, EmfBitmapRecordTest, ::testing::ValuesIn(kBitmapRecords),
                         [](const auto& info) { return std::string(info.param.Name); });

// The other records whose counts or sizes say how much of the record follows.
struct SizedRecord {
  const char* Name;
  uint32_t Type;
  uint32_t Size;
  std::vector<std::pair<uint32_t, uint32_t>> Sound;  // the count or size that fits
  std::pair<uint32_t, uint32_t> TooMuch;             // the same word, one too many
  const char* Part;
};

void PrintTo(const SizedRecord& c, std::ostream* os) { *os << c.Name; }

const SizedRecord kSizedRecords[] = {
    {"CreatePalette", 49, 24, {{12, 2u << 16 | 0x300}}, {12, 3u << 16 | 0x300}, "una paleta"},
    {"SetPaletteEntries", 50, 28, {{16, 2}}, {16, 3}, "una paleta"},
    {"PolyDraw", 56, 48, {{24, 2}}, {24, 3}, "una lista de puntos"},
    {"PolyDraw16", 92, 40, {{24, 2}}, {24, 3}, "una lista de puntos"},
    {"FillRgn", 71, 64, {{24, 32}}, {24, 33}, "una region"},
    {"FrameRgn", 72, 72, {{24, 32}}, {24, 33}, "una region"},
    {"InvertRgn", 73, 60, {{24, 32}}, {24, 33}, "una region"},
    {"PaintRgn", 74, 60, {{24, 32}}, {24, 33}, "una region"},
    {"ExtSelectClipRgn", 75, 48, {{8, 32}}, {8, 33}, "una region"},
    {"ExtCreatePenStyles", 95, 60, {{48, 2}}, {48, 3}, "un estilo de linea"},
    {"SetICMProfile", 112, 32, {{12, 8}, {16, 4}}, {16, 5}, "un perfil de color"},
    {"ColorMatchToProfile", 121, 36, {{16, 8}, {20, 4}}, {20, 5}, "un perfil de color"},
    {"GradientFillTriangles", 118, 64, {{24, 1}, {28, 1}, {32, 2}}, {28, 2}, "un degradado"},
    {"GradientFillRectangles", 118, 68, {{24, 2}, {28, 0}, {32, 0}}, {28, 1}, "un degradado"},
};

class EmfSizedRecordTest : public ::testing::TestWithParam<SizedRecord> {};

TEST_P(EmfSizedRecordTest, WhatFitsItsRecordPassesOneMoreIsRefused) {
  const SizedRecord& c = GetParam();
  EXPECT_EQ(Refusal(EmfWith(Record(c.Type, c.Size, c.Sound))), "");
  auto words = c.Sound;
  words.push_back(c.TooMuch);
  const std::string refusal = Refusal(EmfWith(Record(c.Type, c.Size, words)));
  EXPECT_NE(refusal.find(std::string("La imagen EMF no es valida: ") + c.Part + " ocupa"),
            std::string::npos)
      << refusal;
}

INSTANTIATE_TEST_SUITE_P(Records, EmfSizedRecordTest, ::testing::ValuesIn(kSizedRecords),
                         [](const auto& info) { return std::string(info.param.Name); });

// A cursor of one entry: the bytes given, from offset 22.
ByteVector IcoWith(const ByteVector& entry) {
  ByteVector b;
  for (uint32_t v : {0u, 2u, 1u}) testing::PutU16(b, v);
  for (uint32_t v : {0x10u, 0x10u, 0u, 0u}) b.push_back(static_cast<uint8_t>(v));
  for (uint32_t v : {1u, 32u}) testing::PutU16(b, v);
  testing::PutU32(b, static_cast<uint32_t>(entry.size()));
  testing::PutU32(b, 22);
  b.insert(b.end(), entry.begin(), entry.end());
  return b;
}

// Begins as a PNG, its IHDR after the signature, and ends with IEND.
ByteVector PngLike(const ByteVector& signature) {
  ByteVector b = signature;
  for (uint32_t v : {13u, 0x49484452u, 16u, 16u}) {  // IHDR, 16 x 16
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
  }
  b.resize(b.size() + 5 + 4 + 40, 0);  // the rest of IHDR, its CRC, some data
  for (uint32_t v : {0u, 0x49454E44u, 0xAE426082u})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
  return b;
}

// The ICO loader tells a PNG by its whole signature; bytes that only begin
// as one were a bitmap to it whose header size ("\x89PNG", 1.2 GB) it
// reallocated its buffer to.
TEST(IcoEntryTest, APngIsTheWholeSignatureElseTheEntryIsABitmapAndItsHeaderMustFit) {
  EXPECT_EQ(
      Refusal(IcoWith(PngLike({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})), PictureFormat::Icon),
      "");
  const ByteVector cut = IcoWith(PngLike({0x89, 'P', 'N', 'G', 0, 1, 0, 0}));
  const std::string refusal = Refusal(cut, PictureFormat::Icon);
  EXPECT_EQ(refusal.rfind("ERROR: La imagen ", 0), 0u) << refusal;
}

}  // namespace
}  // namespace kolvex
