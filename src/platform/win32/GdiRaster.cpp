/*
 * Lets a callback draw on a white bitmap in memory, then exposes the pixels GDI wrote. The
 * constructor does all the drawing; rows_ points into memory that bitmap_ owns, so the rows are
 * valid only while that bitmap lives.
 */
#include "platform/win32/GdiRaster.h"

#include "engine/KolvexError.h"

namespace kolvex {

GdiRaster::GdiRaster(int width, int height, const std::function<void(HDC dc)>& draw)
    : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  bitmap_ = BitmapObject(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &rows_, nullptr, 0));
  OwnedDC dc(CreateCompatibleDC(nullptr));
  if (!bitmap_ || !rows_ || !dc) throw KolvexError("ERROR: Memoria insuficiente para la imagen");
  SelectedObject selected(dc.get(), bitmap_.get());
  RECT paper{0, 0, width, height};
  FillRect(dc.get(), &paper, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  draw(dc.get());
  // GDI may still hold batched calls; without the flush, Rows could be read before they reach the
  // memory.
  GdiFlush();
}

void GdiRaster::CopyRgb(std::vector<uint8_t>& out) const {
  const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
  out.resize(pixels * 3);
  const uint8_t* from = Rows();
  // Bytes 10, 20, 30, 0 come out as 30, 20, 10; the fourth is dropped.
  for (std::size_t p = 0; p < pixels; ++p, from += 4) {
    out[3 * p] = from[2];
    out[3 * p + 1] = from[1];
    out[3 * p + 2] = from[0];
  }
}

}  // namespace kolvex
