#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win32/GdiObjects.h"

namespace kolvex {

// Rows of 32-bit pixels (blue, green, red, unused), top row first, on white
// paper, drawn by GDI: what PNG files and PDF pictures are made from.
class GdiRaster {
 public:
  // Throws KolvexError when the memory cannot be had.
  GdiRaster(int width, int height, const std::function<void(HDC dc)>& draw);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const uint8_t* Rows() const { return static_cast<const uint8_t*>(rows_); }
  // The pixels as 8-bit red, green, blue, row after row.
  void CopyRgb(std::vector<uint8_t>& out) const;

 private:
  int width_, height_;
  void* rows_ = nullptr;
  BitmapObject bitmap_;
};

}  // namespace kolvex
