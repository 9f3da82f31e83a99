#pragma once
#include <windows.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Page.h"
#include "platform/win32/DrawablePicture.h"
#include "platform/win32/GdiObjects.h"

namespace kolvex {

class GdiTextMetrics;

// Where the paper lies on a device: a point of the page, in millimetres from
// the paper's top left, falls on device pixel mm * PixelsPerMM + Offset.
struct GdiPageMapping {
  double PixelsPerMMX = 1, PixelsPerMMY = 1;
  double OffsetX = 0, OffsetY = 0;
};

// Draws pages on any DC (printer, screen, memory bitmap) at that device's
// resolution. Text is spaced by the advances of the metrics that laid the
// page out, scaled to the device, so every line is as long as the layout
// measured it whatever the device's own font sizes round to. Every GDI
// object it makes is selected out and deleted again. Use on one thread.
class GdiPainter {
 public:
  GdiPainter(GdiTextMetrics& metrics, const DocumentTotals& totals);
  GdiPainter(const GdiPainter&) = delete;
  GdiPainter& operator=(const GdiPainter&) = delete;

  void SetTotals(const DocumentTotals& totals) { totals_ = totals; }

  // Draws the page's items; the paper under them is the caller's.
  void Paint(HDC dc, const Page& page, const GdiPageMapping& mapping);
  // Only the items at those indices, in that order.
  void Paint(HDC dc, const Page& page, const GdiPageMapping& mapping,
             const std::vector<std::size_t>& items);

 private:
  void Draw(HDC dc, const TextItem& item);
  void Draw(HDC dc, const LineItem& item);
  void Draw(HDC dc, const RectItem& item);
  void Draw(HDC dc, const EllipseItem& item);
  void Draw(HDC dc, const ImageItem& item);
  void Draw(HDC dc, const BarsItem& item);

  int X(double mm) const;
  int Y(double mm) const;
  RECT DeviceRect(const PageRect& rect) const;
  // At least one device pixel, so the thinnest line shows on every device.
  int PenPixels(const PenSpec& pen) const;
  // Null for a pen that draws nothing.
  PenObject MakePen(const PenSpec& pen, int pixels) const;
  HFONT FontFor(const PageFont& font);
  const DrawablePicture* PictureFor(const std::shared_ptr<const TPicture>& picture);

  struct FontKey {
    PageFont Font;
    LONG Height;
    bool operator==(const FontKey&) const = default;
  };
  struct FontKeyHash {
    std::size_t operator()(const FontKey& key) const;
  };
  struct CachedPicture {
    std::shared_ptr<const TPicture> Picture;    // keeps the key's address in use
    std::unique_ptr<DrawablePicture> Drawable;  // null when it would not decode
  };

  GdiTextMetrics& metrics_;
  DocumentTotals totals_;
  GdiPageMapping mapping_;
  std::unordered_map<FontKey, FontObject, FontKeyHash> fonts_;
  std::unordered_map<const TPicture*, CachedPicture> pictures_;
  std::vector<int> advances_, spacing_;
  std::string completed_;  // a line with its total appended
};

}  // namespace kolvex
