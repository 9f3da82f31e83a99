#pragma once
// Pictures written byte by byte, where the format is small enough to write
// by hand: the same on every system the tests are built for.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

namespace kolvex::testing {

using ByteVector = std::vector<uint8_t>;

inline void PutU16(ByteVector& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(ByteVector& b, uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}
inline void SetU32(ByteVector& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A 24-bit bitmap of one colour (0xRRGGBB).
inline ByteVector MakeBmp(int width, int height, uint32_t rgb, bool topDown = false) {
  uint32_t stride = (width * 3 + 3) / 4 * 4;
  uint32_t pixels = stride * height;
  ByteVector b = {'B', 'M'};
  PutU32(b, 54 + pixels);
  PutU32(b, 0);
  PutU32(b, 54);
  PutU32(b, 40);
  PutU32(b, width);
  PutU32(b, static_cast<uint32_t>(topDown ? -height : height));
  PutU16(b, 1);
  PutU16(b, 24);
  PutU32(b, 0);
  PutU32(b, pixels);
  for (int i = 0; i < 4; ++i) PutU32(b, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      b.push_back(rgb & 0xFF);
      b.push_back((rgb >> 8) & 0xFF);
      b.push_back((rgb >> 16) & 0xFF);
    }
    for (uint32_t pad = width * 3; pad < stride; ++pad) b.push_back(0);
  }
  return b;
}

// A metafile record: size in 16-bit words, function, parameters.
inline void PutWmfRecord(ByteVector& b, uint16_t function, std::initializer_list<int> params) {
  PutU32(b, 3 + static_cast<uint32_t>(params.size()));
  PutU16(b, function);
  for (int p : params) PutU16(b, static_cast<uint16_t>(p));
}

// A red rectangle 2000 x 1000 logical units; with the placeable header those
// are twips (1440 to the inch), so the picture is 133 x 67 screen pixels.
inline ByteVector MakeWmf(bool placeable) {
  ByteVector records;
  PutWmfRecord(records, 0x020B, {0, 0});              // SETWINDOWORG
  PutWmfRecord(records, 0x020C, {1000, 2000});        // SETWINDOWEXT
  PutWmfRecord(records, 0x02FC, {0, 0x00FF, 0, 0});   // CREATEBRUSHINDIRECT: solid red
  PutWmfRecord(records, 0x012D, {0});                 // SELECTOBJECT
  PutWmfRecord(records, 0x041B, {1000, 2000, 0, 0});  // RECTANGLE
  PutWmfRecord(records, 0x0000, {});                  // EOF
  ByteVector b;
  if (placeable) {
    PutU32(b, 0x9AC6CDD7);
    for (int v : {0, 0, 0, 2000, 1000, 1440}) PutU16(b, static_cast<uint16_t>(v));
    PutU32(b, 0);
    uint16_t checksum = 0;
    for (int i = 0; i < 10; ++i) checksum ^= static_cast<uint16_t>(b[2 * i] | b[2 * i + 1] << 8);
    PutU16(b, checksum);
  }
  PutU16(b, 1);
  PutU16(b, 9);
  PutU16(b, 0x0300);
  PutU32(b, static_cast<uint32_t>((18 + records.size()) / 2));
  PutU16(b, 1);
  PutU32(b, 7);
  PutU16(b, 0);
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

// A red rectangle in a frame of 52.92 x 26.46 mm: 200 x 100 screen pixels.
inline ByteVector MakeEmf() {
  ByteVector b;
  auto rect = [&](int l, int t, int r, int bottom) {
    for (int v : {l, t, r, bottom}) PutU32(b, static_cast<uint32_t>(v));
  };
  PutU32(b, 1);  // EMR_HEADER
  PutU32(b, 88);
  rect(0, 0, 199, 99);
  rect(0, 0, 5292, 2646);
  PutU32(b, 0x464D4520);
  PutU32(b, 0x10000);
  PutU32(b, 0);  // file size, set below
  PutU32(b, 5);
  PutU16(b, 2);
  PutU16(b, 0);
  for (int v : {0, 0, 0, 1024, 768, 271, 203}) PutU32(b, static_cast<uint32_t>(v));
  for (uint32_t v : {39u, 24u, 1u, 0u, 0x0000FFu, 0u}) PutU32(b, v);  // CREATEBRUSHINDIRECT
  for (uint32_t v : {37u, 12u, 1u}) PutU32(b, v);                     // SELECTOBJECT
  PutU32(b, 43);                                                      // RECTANGLE
  PutU32(b, 24);
  rect(0, 0, 200, 100);
  for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) PutU32(b, v);  // EOF
  SetU32(b, 48, static_cast<uint32_t>(b.size()));
  return b;
}

inline void WriteBytes(const std::filesystem::path& path, const ByteVector& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kolvex::testing
