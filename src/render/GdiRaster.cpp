/*
 * Creates a 32-bit top-down bitmap in memory, paints it white and lets the caller draw on it,
 * leaving the pixels readable through rows_.
 */
#include "render/GdiRaster.h"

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
  // GDI may batch its calls; without the flush, pixels read directly from memory could miss the
  // last drawing.
  GdiFlush();
}

}  // namespace kolvex
