#pragma once
// Pages drawn by the GDI painter into memory bitmaps and read back pixel by
// pixel; PNG files read back with zlib alone (no picture library for Windows
// here), so a test sees exactly what a viewer would.
#include <windows.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PaintedPages.h"
#include "engine/Page.h"
#include "engine/Units.h"
#include "platform/win32/GdiPainter.h"
#include "platform/win32/GdiRaster.h"
#include "platform/win32/GdiTextMetrics.h"

namespace kolvex::testing {

// Pixels as 0xRRGGBB, top row first.
class Pixels {
 public:
  Pixels() = default;
  Pixels(int width, int height)
      : width_(width), height_(height), rgb_(std::size_t(width) * height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t At(int x, int y) const { return rgb_[std::size_t(y) * width_ + x]; }
  void Set(int x, int y, uint32_t rgb) { rgb_[std::size_t(y) * width_ + x] = rgb; }
  bool Dark(int x, int y) const {
    const uint32_t p = At(x, y);
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128;
  }
  bool operator==(const Pixels&) const = default;

  // Columns or rows (of the given range) holding any pixel not white.
  struct Span {
    int First = -1, Last = -1;  // -1: none
  };
  Span InkColumns(int top, int bottom) const { return Ink(true, top, bottom); }
  Span InkRows(int left, int right) const { return Ink(false, left, right); }
  // Pixels not white inside [left, right) x [top, bottom).
  int InkIn(int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y)
      for (int x = std::max(left, 0); x < std::min(right, width_); ++x) n += At(x, y) != kWhite;
    return n;
  }

 private:
  Span Ink(bool columns, int from, int to) const {
    Span span;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const int across = columns ? y : x, along = columns ? x : y;
        if (across < from || across >= to || At(x, y) == kWhite) continue;
        if (span.First < 0 || along < span.First) span.First = along;
        span.Last = std::max(span.Last, along);
      }
    return span;
  }

  int width_ = 0, height_ = 0;
  std::vector<uint32_t> rgb_;
};

inline Pixels PixelsOf(const GdiRaster& raster) {
  Pixels out(raster.Width(), raster.Height());
  for (int y = 0; y < raster.Height(); ++y)
    for (int x = 0; x < raster.Width(); ++x) {
      uint32_t bgrx;
      std::memcpy(&bgrx, raster.Rows() + (std::size_t(y) * raster.Width() + x) * 4, 4);
      out.Set(x, y, bgrx & 0xFFFFFF);
    }
  return out;
}

// Pixels per millimetre at that resolution.
inline double Scale(double dpi) { return dpi / kMMPerInch; }

// The page as the painter draws it on white paper at that resolution, rows
// [top, top + rows) of it (all when rows is 0).
inline Pixels Draw(const Page& page, double dpi, GdiTextMetrics& metrics, int top = 0, int rows = 0,
                   const DocumentTotals& totals = {}) {
  const double scale = Scale(dpi);
  const int width = static_cast<int>(std::ceil(page.WidthMM * scale));
  if (rows == 0) rows = static_cast<int>(std::ceil(page.LengthMM * scale));
  GdiPainter painter(metrics, totals);
  const GdiRaster raster(width, rows, [&](HDC dc) {
    painter.Paint(dc, page, GdiPageMapping{scale, scale, 0, -static_cast<double>(top)});
  });
  return PixelsOf(raster);
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A PNG of 8-bit grey or RGB samples, unfiltered as the format says.
struct PngFile {
  bool Ok = false;
  double XDpi = 0;
  Pixels Image;
};

inline uint32_t BigEndian(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline PngFile ReadPng(const std::filesystem::path& path) {
  PngFile png;
  const std::string bytes = ReadFile(path);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 8 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0) return png;
  int width = 0, height = 0, channels = 0;
  std::string compressed;
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t size = BigEndian(data + at);
    if (at + 12 + size > bytes.size()) return png;
    const std::string type(bytes, at + 4, 4);
    const unsigned char* body = data + at + 8;
    if (type == "IHDR") {
      width = static_cast<int>(BigEndian(body));
      height = static_cast<int>(BigEndian(body + 4));
      if (body[8] != 8 || (body[9] != 0 && body[9] != 2)) return png;
      channels = body[9] == 2 ? 3 : 1;
    } else if (type == "pHYs" && body[8] == 1) {
      png.XDpi = BigEndian(body) * kMMPerInch / 1000;
    } else if (type == "IDAT") {
      compressed.append(reinterpret_cast<const char*>(body), size);
    }
    at += 12 + size;
  }
  if (width <= 0 || height <= 0) return png;
  const std::size_t stride = std::size_t(width) * channels;
  std::vector<unsigned char> raw((stride + 1) * height);
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK ||
      rawSize != raw.size())
    return png;
  std::vector<unsigned char> prior(stride, 0), row(stride);
  png.Image = Pixels(width, height);
  for (int y = 0; y < height; ++y) {
    const unsigned char* line = raw.data() + y * (stride + 1);
    const int filter = line[0];
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= std::size_t(channels) ? row[i - channels] : 0, b = prior[i],
                c = i >= std::size_t(channels) ? prior[i - channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default:
          break;
      }
      row[i] = static_cast<unsigned char>(line[1 + i] + predicted);
    }
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = row.data() + std::size_t(x) * channels;
      png.Image.Set(
          x, y,
          channels == 3 ? uint32_t(p[0]) << 16 | p[1] << 8 | p[2] : uint32_t(p[0]) * 0x010101u);
    }
    prior = row;
  }
  png.Ok = true;
  return png;
}

// The GDI objects this process holds. Wine answers 0 to GetGuiResources
// and its handles with a zero high word match any object of that index, so
// they are counted one by one.
inline unsigned long LiveGdiObjects() {
  const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (reported > 0) return reported;
  unsigned long counted = 0;
  for (UINT_PTR index = 1; index < 0x10000; ++index)
    counted += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
  return counted;
}

// A face every Wine prefix here has: fontconfig's Liberation fonts.
inline PageFont Sans(double sizePt = 10, uint8_t style = 0) {
  return {"Liberation Sans", sizePt, style};
}

}  // namespace kolvex::testing
