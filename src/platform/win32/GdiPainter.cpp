/*
 * Draws the items of a laid-out page on a device context, in whole device pixels. Paint stores the
 * mapping, sets the DC's modes and sends each item to the Draw overload for its type, which
 * converts millimetres with that mapping. Fonts and decoded pictures are cached between calls,
 * while pens and brushes are made for one item and deleted after it. The mapping and the text
 * buffers are members, so a second Paint must not start on the same painter before the first ends.
 */
#include "platform/win32/GdiPainter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <span>
#include <string>
#include <variant>

#include "engine/BarsOnDots.h"
#include "engine/ShownLine.h"
#include "engine/Units.h"
#include "platform/win32/GdiTextMetrics.h"
#include "platform/win32/WideText.h"

namespace kolvex {
namespace {

// Far inside GDI's 32-bit coordinates, so no sum of two of them overflows.
constexpr double kMaxCoordinate = 1 << 27;
// Fonts of earlier zoom factors are let go beyond this many.
constexpr std::size_t kMaxCachedFonts = 64;

// NaN would pass through the clamp and leave lround without a defined result, so everything that
// is not finite becomes 0. Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double device) {
  if (!std::isfinite(device)) return 0;
  return static_cast<int>(std::lround(std::clamp(device, -kMaxCoordinate, kMaxCoordinate)));
}

// Written as negated comparisons so that a NaN side counts as empty; W <= 0 would let it through.
bool IsEmpty(const PageRect& rect) { return !(rect.W > 0) || !(rect.H > 0); }

// GDI reads the low three bytes as blue, green, red, and the top byte as a flag that changes their
// meaning. Dropping it turns 0x010000FF into 0x000000FF, plain red.
COLORREF ColorOf(TColor color) { return static_cast<COLORREF>(color & 0xFFFFFF); }

}  // namespace

// Equal keys must hash alike, and they do because only parts that operator== also compares go in.
// A PageFont field not mixed in here costs a collision at worst, not a wrong font.
std::size_t GdiPainter::FontKeyHash::operator()(const FontKey& key) const {
  std::size_t h = std::hash<std::string>()(key.Font.Family);
  h ^= std::hash<double>()(key.Font.SizePt) + 0x9e3779b9u + (h << 6) + (h >> 2);
  h ^= std::hash<LONG>()(key.Height) + 0x9e3779b9u + (h << 6) + (h >> 2);
  return h ^ key.Font.Style;
}

GdiPainter::GdiPainter(GdiTextMetrics& metrics, const DocumentTotals& totals)
    : metrics_(metrics), totals_(totals) {}

void GdiPainter::Paint(HDC dc, const Page& page, const GdiPageMapping& mapping) {
  // Indices 0 to n-1, so items are painted in page order and later ones cover earlier ones.
  std::vector<std::size_t> all(page.Items.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  Paint(dc, page, mapping, all);
}

void GdiPainter::Paint(HDC dc, const Page& page, const GdiPageMapping& mapping,
                       const std::vector<std::size_t>& items) {
  // Stored before anything is drawn, because the coordinate, pen and font helpers read it from the
  // member.
  mapping_ = mapping;
  SavedDCState state(dc);
  // One logical unit is one pixel with y growing downwards, which all the rounded coordinates
  // below rely on. The saved state gives the caller's mode back on return.
  SetMapMode(dc, MM_TEXT);
  SetBkMode(dc, TRANSPARENT);
  // Indices are not checked here: each must be below page.Items.size().
  for (std::size_t index : items)
    std::visit([&](const auto& it) { Draw(dc, it); }, page.Items[index]);
}

int GdiPainter::X(double mm) const { return Round(mm * mapping_.PixelsPerMMX + mapping_.OffsetX); }
int GdiPainter::Y(double mm) const { return Round(mm * mapping_.PixelsPerMMY + mapping_.OffsetY); }

// Both edges are rounded from their own place on the page, not the width by itself, so neighbours
// meet without a gap. At 3 pixels per mm, a box at 1.1 mm that is 1.1 mm wide runs from 3 to 7,
// and the next one at 2.2 mm starts at 7.
RECT GdiPainter::DeviceRect(const PageRect& rect) const {
  return RECT{X(rect.X), Y(rect.Y), X(rect.X + rect.W), Y(rect.Y + rect.H)};
}

int GdiPainter::PenPixels(const PenSpec& pen) const {
  // A pen has one width for all directions, so the mean of both axes is used. With 8 and 12 pixels
  // per mm the scale is 10: 0.25 mm gives 3 pixels, and 0.01 mm rounds to 0 and is raised to 1.
  const double scale = (mapping_.PixelsPerMMX + mapping_.PixelsPerMMY) / 2;
  const double pixels = std::isfinite(pen.WidthMM) ? std::round(pen.WidthMM * scale) : 1;
  return static_cast<int>(std::clamp(pixels, 1.0, 1e6));
}

PenObject GdiPainter::MakePen(const PenSpec& pen, int pixels) const {
  if (pen.Style == psClear) return {};
  LOGBRUSH brush{BS_SOLID, ColorOf(pen.Color), 0};
  // Flat caps keep lines and dashes from growing past their ends by half the pen's width, and
  // mitred joins keep the corners of a frame square.
  const DWORD kind = PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER;
  const std::span<const double> pattern = PenDashPattern(pen.Style);
  if (!pattern.empty()) {
    // Dashes in units of the line's width, as GDI spaces a one-pixel pen's.
    const double scale = (mapping_.PixelsPerMMX + mapping_.PixelsPerMMY) / 2;
    // The floor of kMMPerPixel keeps a thin pen's dashes from shrinking with its width on a fine
    // device. With a unit of 4 pixels, a pattern entry of 3 makes a dash of 12.
    const double unit = std::max<double>(pixels, kMMPerPixel * scale);
    // Room for six entries: a longer pattern from PenDashPattern would need a larger array.
    DWORD dashes[6];
    for (std::size_t i = 0; i < pattern.size(); ++i)
      dashes[i] = static_cast<DWORD>(std::max(1.0, std::round(pattern[i] * unit)));
    HPEN dashed = ExtCreatePen(kind | PS_USERSTYLE, pixels, &brush,
                               static_cast<DWORD>(pattern.size()), dashes);
    if (dashed) return PenObject(dashed);
  }
  // Reached by solid pens and also by dashed ones that the device refused, which are then drawn
  // solid.
  HPEN solid = ExtCreatePen(kind | PS_SOLID, pixels, &brush, 0, nullptr);
  if (solid) return PenObject(solid);
  // A device that knows no geometric pens still draws cosmetic ones.
  return PenObject(CreatePen(PS_SOLID, pixels, ColorOf(pen.Color)));
}

HFONT GdiPainter::FontFor(const PageFont& font) {
  LOGFONTW log = GdiTextMetrics::LogFontFor(font, mapping_.PixelsPerMMY);
  // The height follows the mapping's vertical scale, so the same font at another zoom is another
  // entry.
  FontKey key{font, log.lfHeight};
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second.get();
  // This deletes every cached font, so a handle from an earlier call may be dead after the next
  // one. The text overload selects its font only after this returns and deselects it before it
  // ends, so none is in use here.
  if (fonts_.size() >= kMaxCachedFonts) fonts_.clear();
  FontObject created(CreateFontIndirectW(&log));
  // Read before the move below, which leaves the object empty. A font that could not be made is
  // not cached and is tried again next time.
  HFONT handle = created.get();
  if (handle) fonts_.emplace(std::move(key), std::move(created));
  return handle;
}

const DrawablePicture* GdiPainter::PictureFor(const std::shared_ptr<const TPicture>& picture) {
  auto found = pictures_.find(picture.get());
  if (found != pictures_.end()) return found->second.Drawable.get();
  CachedPicture cached{picture, nullptr};
  try {
    cached.Drawable = DrawablePicture::Decode(*picture);
  } catch (...) {
    // It decoded when it was loaded; a picture that no longer does is left out, not fatal.
  }
  // Taken before the entry is moved into the map; the drawable itself stays where it is. A failed
  // decode is stored as null, so it is tried only once per painter.
  const DrawablePicture* drawable = cached.Drawable.get();
  pictures_.emplace(picture.get(), std::move(cached));
  return drawable;
}

void GdiPainter::Draw(HDC dc, const TextItem& item) {
  if (IsEmpty(item.Clip)) return;
  const ShownLine shown = LineToShow(item, totals_, metrics_, completed_);
  if (shown.Text.empty()) return;
  const double x = shown.X;
  const std::wstring text = WideFromUtf8(shown.Text);
  if (text.empty()) return;
  HFONT font = FontFor(item.Font);
  if (!font) return;

  // Each character at the place the layout's advances give it, rounded from
  // the start of the line so that rounding never adds up.
  metrics_.Advances(item.Font, text, advances_);
  // Device resolution divided by the reference resolution: a device with half the reference dots
  // per inch gives 0.5.
  const double pixelsPerReference =
      mapping_.PixelsPerMMX * kMMPerInch / GdiTextMetrics::kReferenceDpi;
  const double start = x * mapping_.PixelsPerMMX + mapping_.OffsetX;
  spacing_.resize(text.size());
  int64_t sum = 0;
  int previous = Round(start);
  // With start 10, a factor of 0.5 and three advances of 3, the places are 11.5, 13 and 14.5,
  // rounded to 12, 13 and 15. The spacing is 2, 1, 2, five pixels in all, where rounding each 1.5
  // by itself would give six.
  for (std::size_t i = 0; i < text.size(); ++i) {
    sum += advances_[i];
    const int next = Round(start + static_cast<double>(sum) * pixelsPerReference);
    spacing_[i] = next - previous;
    previous = next;
  }

  SavedDCState state(dc);
  const RECT clip = DeviceRect(item.Clip);
  // Intersecting can only narrow the clip, so a region the caller has set still holds.
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  SelectedObject selected(dc, font);
  SetTextColor(dc, ColorOf(item.Color));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  // The spacing array replaces the font's own widths, one entry for each UTF-16 unit of the text.
  ExtTextOutW(dc, Round(start), Y(item.Baseline), 0, nullptr, text.data(),
              static_cast<UINT>(text.size()), spacing_.data());
}

void GdiPainter::Draw(HDC dc, const LineItem& item) {
  const int pixels = PenPixels(item.Pen);
  PenObject pen = MakePen(item.Pen, pixels);
  if (!pen) return;
  SelectedObject selected(dc, pen.get());
  MoveToEx(dc, X(item.X1), Y(item.Y1), nullptr);
  LineTo(dc, X(item.X2), Y(item.Y2));
}

void GdiPainter::Draw(HDC dc, const RectItem& item) {
  if (IsEmpty(item.Rect)) return;
  if (item.Filled) {
    BrushObject fill(CreateSolidBrush(ColorOf(item.Fill)));
    RECT area = DeviceRect(item.Rect);
    // A fill thinner than a pixel still shows: left and right both at 10 become 10 and 11.
    area.right = std::max(area.right, area.left + 1);
    area.bottom = std::max(area.bottom, area.top + 1);
    if (fill) FillRect(dc, &area, fill.get());
  }
  const int pixels = PenPixels(item.Pen);
  PenObject pen = MakePen(item.Pen, pixels);
  if (!pen) return;
  const double scale = (mapping_.PixelsPerMMX + mapping_.PixelsPerMMY) / 2;
  // The bounds get the width really drawn, not the nominal one: a 0.1 mm pen raised to 1 pixel at
  // 4 pixels per mm counts as 0.25 mm.
  const RECT outline = DeviceRect(PenStrokeBounds(item.Rect, item.Pen, pixels / scale));
  const POINT corners[4] = {{outline.left, outline.top},
                            {outline.right, outline.top},
                            {outline.right, outline.bottom},
                            {outline.left, outline.bottom}};
  SelectedObject selectedPen(dc, pen.get());
  // Without a hollow brush Polygon would fill the inside with the DC's current brush and cover the
  // fill above.
  SelectedObject hollow(dc, GetStockObject(NULL_BRUSH));
  Polygon(dc, corners, 4);
}

void GdiPainter::Draw(HDC dc, const EllipseItem& item) {
  if (IsEmpty(item.Rect)) return;
  if (item.Filled) {
    BrushObject fill(CreateSolidBrush(ColorOf(item.Fill)));
    if (fill) {
      const RECT area = DeviceRect(item.Rect);
      SelectedObject brush(dc, fill.get());
      SelectedObject noPen(dc, GetStockObject(NULL_PEN));
      // Without a pen GDI leaves out the last row and column; they are given back.
      Ellipse(dc, area.left, area.top, area.right + 1, area.bottom + 1);
    }
  }
  const int pixels = PenPixels(item.Pen);
  PenObject pen = MakePen(item.Pen, pixels);
  if (!pen) return;
  const double scale = (mapping_.PixelsPerMMX + mapping_.PixelsPerMMY) / 2;
  const PageRect bounds = PenStrokeBounds(item.Rect, item.Pen, pixels / scale);
  if (IsEmpty(bounds)) return;
  const RECT outline = DeviceRect(bounds);
  SelectedObject selectedPen(dc, pen.get());
  SelectedObject hollow(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, outline.left, outline.top, outline.right, outline.bottom);
}

void GdiPainter::Draw(HDC dc, const ImageItem& item) {
  if (!item.Picture || IsEmpty(item.Dest) || IsEmpty(item.Clip)) return;
  const DrawablePicture* picture = PictureFor(item.Picture);
  if (!picture) return;
  RECT dest = DeviceRect(item.Dest);
  dest.right = std::max(dest.right, dest.left + 1);
  dest.bottom = std::max(dest.bottom, dest.top + 1);
  SavedDCState state(dc);
  // The clip is apart from the destination, so a picture larger than its frame is cut off rather
  // than scaled down.
  const RECT clip = DeviceRect(item.Clip);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  picture->Draw(dc, dest);
}

void GdiPainter::Draw(HDC dc, const BarsItem& item) {
  // Every DC is a device: whole pixels per module, at its resolution.
  const BarsInDots dots = PlaceBarsOnDots(
      item, {mapping_.PixelsPerMMX, mapping_.PixelsPerMMY, mapping_.OffsetX, mapping_.OffsetY});
  if (BrushObject brush(CreateSolidBrush(ColorOf(item.Color))); brush) {
    static constexpr int64_t kFar = 1 << 30;  // GDI's coordinates are 32-bit
    // Clamped while still 64-bit, since narrowing first would wrap: 5000000000 becomes 1073741824.
    auto device = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, -kFar, kFar)); };
    for (const DotRect& bar : dots.Bars) {
      const RECT area{device(bar.X), device(bar.Y), device(bar.X + bar.W), device(bar.Y + bar.H)};
      FillRect(dc, &area, brush.get());
    }
  }
  for (std::size_t i = 0; i < item.Texts.size(); ++i) {
    // A copy, so the page stays as laid out and can be painted again. The shift from
    // PlaceBarsOnDots is added to it, and TextShifts must have an entry for each text.
    TextItem line = item.Texts[i].Line;
    line.X += dots.TextShifts[i];
    Draw(dc, line);
  }
}

}  // namespace kolvex
