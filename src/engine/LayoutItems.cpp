/*
 * Moves or cuts the tail of a page's item list after it has been laid, starting at index from;
 * items before it are left alone. Both functions dispatch on the item's type through std::visit,
 * and cutting also closes the gaps that removed items leave, keeping the drawing order.
 */
#include "engine/LayoutItems.h"

#include <algorithm>
#include <variant>

namespace kolvex {
namespace {

// Merges several lambdas into one visitor. An item type added to PageItem without a lambda here
// fails to compile instead of being skipped.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Shortens a rectangle to end at bottom; false when nothing is left.
bool CutRect(PageRect& r, double bottom) {
  // With Y 10, H 8 and bottom 15 the height becomes 5. With bottom 8 it becomes -2, so a rectangle
  // that gave false must be discarded.
  if (r.Y + r.H > bottom) r.H = bottom - r.Y;
  return r.H > 0;
}

}  // namespace

void ShiftItems(std::vector<PageItem>& items, std::size_t from, double dy) {
  for (std::size_t i = from; i < items.size(); ++i)
    std::visit(Overloaded{
                   [dy](TextItem& t) {
                     t.Clip.Y += dy;
                     t.Baseline += dy;
                   },
                   [dy](LineItem& l) {
                     l.Y1 += dy;
                     l.Y2 += dy;
                   },
                   [dy](RectItem& r) { r.Rect.Y += dy; },
                   [dy](EllipseItem& e) { e.Rect.Y += dy; },
                   [dy](ImageItem& m) {
                     m.Dest.Y += dy;
                     m.Clip.Y += dy;
                   },
                   [dy](BarsItem& b) {
                     // The grid and its Field move with the bars, since a device painter places
                     // the symbol from them again. Centre is a position across and stays.
                     for (PageRect& bar : b.Bars) bar.Y += dy;
                     b.Grid.Top += dy;
                     b.Grid.Field.Y += dy;
                     for (BarsText& text : b.Texts) {
                       text.Line.Clip.Y += dy;
                       text.Line.Baseline += dy;
                     }
                   },
               },
               items[i]);
}

void CutItemsAt(std::vector<PageItem>& items, std::size_t from, double bottom) {
  auto keep = Overloaded{
      // A line whose baseline is below the cut would show only its tops.
      [bottom](TextItem& t) { return t.Baseline <= bottom && CutRect(t.Clip, bottom); },
      [bottom](LineItem& l) {
        if (l.Y1 > bottom && l.Y2 > bottom) return false;
        // Only a line that runs down can cross; end it on the cut.
        auto clipEnd = [bottom](double& x, double& y, double ox, double oy) {
          if (y <= bottom) return;
          // From (0,0) to (10,20) cut at 15, x becomes 7.5. The other end is at or above the cut
          // here, so y - oy is never zero. x comes first because it needs the old y.
          x = ox + (x - ox) * (bottom - oy) / (y - oy);
          y = bottom;
        };
        clipEnd(l.X2, l.Y2, l.X1, l.Y1);
        clipEnd(l.X1, l.Y1, l.X2, l.Y2);
        return true;
      },
      [bottom](RectItem& r) { return CutRect(r.Rect, bottom); },
      [bottom](EllipseItem& e) { return e.Rect.Y + e.Rect.H <= bottom; },
      [bottom](ImageItem& m) { return CutRect(m.Clip, bottom); },
      [bottom](BarsItem& b) {
        // The result is ignored because bars left without height are erased next. When no bar
        // remains the whole item goes, texts included.
        for (PageRect& bar : b.Bars) CutRect(bar, bottom);
        std::erase_if(b.Bars, [](const PageRect& bar) { return bar.H <= 0; });
        std::erase_if(b.Texts,
                      [bottom](BarsText& text) { return !CutRect(text.Line.Clip, bottom); });
        return !b.Bars.empty();
      },
  };
  std::size_t kept = from;
  for (std::size_t i = from; i < items.size(); ++i)
    if (std::visit(keep, items[i])) {
      // kept never runs ahead of i, so nothing still to be visited is overwritten; the test avoids
      // moving an item onto itself.
      if (kept != i) items[kept] = std::move(items[i]);
      ++kept;
    }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}

}  // namespace kolvex
