/*
 * Works out how far each item of a page reaches on paper and hands out, strip by strip from the
 * top down, the indices of the items that touch each strip. The constructor sorts the reaches by
 * top edge; Items then passes them through active_, where each enters once and leaves once its
 * bottom is behind.
 */
#include "engine/PageStrips.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace kolvex {
namespace {

// Smoothing and rounding reach a little beyond the outlines.
constexpr double kSlackMM = 0.5;

PageRect Grown(PageRect rect, double by) {
  by += kSlackMM;
  // A 1 mm pen gives by = 1.5: the corner moves out by 1.5 and each side grows by 3.
  return {rect.X - by, rect.Y - by, rect.W + 2 * by, rect.H + 2 * by};
}

double PenReach(const PenSpec& pen) {
  // A negative, infinite or NaN width counts as 0, so a bad pen cannot spoil the reach of a
  // well-placed item.
  return std::isfinite(pen.WidthMM) ? std::max(pen.WidthMM, 0.0) : 0;
}

struct Reacher {
  PageRect operator()(const TextItem& item) const { return Grown(item.Clip, 0); }
  PageRect operator()(const ImageItem& item) const { return Grown(item.Clip, 0); }
  PageRect operator()(const LineItem& item) const {
    const double x = std::min(item.X1, item.X2), y = std::min(item.Y1, item.Y2);
    return Grown({x, y, std::abs(item.X2 - item.X1), std::abs(item.Y2 - item.Y1)},
                 PenReach(item.Pen));
  }
  PageRect operator()(const RectItem& item) const { return Grown(item.Rect, PenReach(item.Pen)); }
  PageRect operator()(const EllipseItem& item) const {
    return Grown(item.Rect, PenReach(item.Pen));
  }
  PageRect operator()(const BarsItem& item) const {
    if (item.Bars.empty()) return {};
    double top = item.Bars.front().Y, bottom = top;
    double left = item.Bars.front().X, right = left;
    auto take = [&](const PageRect& r) {
      top = std::min(top, r.Y);
      bottom = std::max(bottom, r.Y + r.H);
      left = std::min(left, r.X);
      right = std::max(right, r.X + r.W);
    };
    for (const PageRect& bar : item.Bars) take(bar);
    // On a device the symbol may be placed anywhere in its field.
    if (item.Grid.Unit > 0) take(item.Grid.Field);
    for (const BarsText& text : item.Texts) take(text.Line.Clip);
    return Grown({left, top, right - left, bottom - top}, 0);
  }
};

}  // namespace

PageRect ItemReach(const PageItem& item) { return std::visit(Reacher{}, item); }

PageStrips::PageStrips(const Page& page) {
  byTop_.reserve(page.Items.size());
  for (std::size_t i = 0; i < page.Items.size(); ++i) {
    const PageRect reach = ItemReach(page.Items[i]);
    // An item whose place is not a number is drawn in every strip, as before.
    const bool known = std::isfinite(reach.Y) && std::isfinite(reach.H);
    // Infinities keep NaN out of the sort, which needs a consistent order, and keep such items
    // active to the last strip.
    byTop_.push_back({known ? reach.Y : -HUGE_VAL, known ? reach.Y + reach.H : HUGE_VAL, i});
  }
  std::stable_sort(byTop_.begin(), byTop_.end(),
                   [](const Reach& a, const Reach& b) { return a.Top < b.Top; });
}

const std::vector<std::size_t>& PageStrips::Items(double topMM, double bottomMM) {
  while (next_ < byTop_.size() && byTop_[next_].Top < bottomMM) active_.push_back(byTop_[next_++]);
  // Dropped items do not come back and next_ only advances, so asking for a higher strip later
  // could miss items. Edges are half open: a reach from 10 to 20 is in neither [0, 10) nor [20,
  // 30).
  std::erase_if(active_, [topMM](const Reach& r) { return r.Bottom <= topMM; });
  items_.clear();
  for (const Reach& r : active_) items_.push_back(r.Index);
  // active_ runs by top edge; sorting the indices restores the drawing order, so overlapping items
  // paint as on the page.
  std::sort(items_.begin(), items_.end());
  return items_;
}

}  // namespace kolvex
