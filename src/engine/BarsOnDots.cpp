#include "engine/BarsOnDots.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/Units.h"

namespace kolvex {
namespace {

// Far beyond any page, and small enough that sums of dots never overflow.
constexpr double kFarDots = 1e12;

// Clamping comes before rounding because llround has no defined result for a value outside its
// range; NaN would pass through the clamp, so it becomes 0 first.
int64_t Clamped(double value, double low, double high) {
  return std::isnan(value) ? 0 : std::llround(std::clamp(value, low, high));
}

int64_t Dot(double mm, double perMM, double offset) {
  return Clamped(mm * perMM + offset, -kFarDots, kFarDots);
}

// Dots of an element `units` wide at n dots per module: exact for whole
// modules, rounded up for half ones.
int64_t ElementDots(int64_t units, int64_t n, int unitsPerModule) {
  // With 2 units per module and n = 3, 5 units give (15 + 1) / 2 = 8 dots for 7.5, and 2 units
  // give exactly 3.
  return (units * n + unitsPerModule / 2) / unitsPerModule;
}

// Where a span of `size` dots starts in a field of `room` dots from `start`.
int64_t Placed(int64_t start, int64_t room, int64_t size, TAlignment align) {
  // A span larger than its room starts before the field when centred or right-justified. An odd
  // spare dot goes to the right or bottom: 7 dots centred in 10 start at 1.
  switch (align) {
    case taRightJustify:
      return start + room - size;
    case taCenter:
      return start + (room - size) / 2;
    default:
      return start;
  }
}

// The grid unit of a laid-out edge; no bar lies outside the symbol.
int64_t UnitOf(double mm, double origin, double unit, int units) {
  // Rounding to the nearest unit removes the floating-point error of the layout's millimetres.
  return Clamped((mm - origin) / unit, 0, units);
}

// Rounds both edges rather than the width, so bars that share an edge still meet on the same dot.
// A bar thinner than a dot is widened to one, and a bar without area is dropped.
BarsInDots RoundedEdges(const BarsItem& item, const DotGrid& grid) {
  BarsInDots out;
  for (const PageRect& bar : item.Bars) {
    if (!(bar.W > 0) || !(bar.H > 0)) continue;
    const int64_t x0 = Dot(bar.X, grid.DotsPerMMX, grid.OffsetX);
    const int64_t y0 = Dot(bar.Y, grid.DotsPerMMY, grid.OffsetY);
    const int64_t x1 = std::max(Dot(bar.X + bar.W, grid.DotsPerMMX, grid.OffsetX), x0 + 1);
    const int64_t y1 = std::max(Dot(bar.Y + bar.H, grid.DotsPerMMY, grid.OffsetY), y0 + 1);
    out.Bars.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  out.TextShifts.assign(item.Texts.size(), 0);
  return out;
}

// Unit and dot of every element edge of a linear symbol, from the left edge of
// its quiet zone to the right one, at n dots per module.
struct Edges {
  std::vector<int64_t> Units, Dots;
};

// Bar i has its left edge at index 2 * i + 1 and its right edge at 2 * i + 2, between the two
// outer edges of the symbol; Linear relies on this order. Each element is rounded by itself and
// then summed, so equal elements get equal dots: widths of 2, 5 and 2 half modules at n = 3 end at
// dots 3, 11 and 14.
Edges LinearEdges(const BarsItem& item, int64_t n) {
  const BarsGrid& g = item.Grid;
  Edges edges;
  edges.Units.reserve(2 * item.Bars.size() + 2);
  edges.Units.push_back(0);
  for (const PageRect& bar : item.Bars) {
    // Never left of the previous edge, so overlapping or unordered bars cannot give a negative
    // width and the units stay sorted for the search in DotAt.
    const int64_t left = std::max(UnitOf(bar.X, g.Left, g.Unit, g.Columns), edges.Units.back());
    edges.Units.push_back(left);
    edges.Units.push_back(std::max(UnitOf(bar.X + bar.W, g.Left, g.Unit, g.Columns), left));
  }
  edges.Units.push_back(std::max<int64_t>(g.Columns, edges.Units.back()));
  edges.Dots.reserve(edges.Units.size());
  int64_t dot = 0;
  for (std::size_t i = 0; i < edges.Units.size(); ++i) {
    if (i > 0) dot += ElementDots(edges.Units[i] - edges.Units[i - 1], n, g.UnitsPerModule);
    edges.Dots.push_back(dot);
  }
  return edges;
}

// The dot of a unit position between edges, in proportion within its element.
double DotAt(const Edges& edges, double unit) {
  // The search finds the first edge beyond unit, so u1 is greater than u0 and the division below
  // is never by zero, even where empty elements repeat an edge. Positions outside the symbol take
  // its first or last dot.
  const auto after = std::upper_bound(edges.Units.begin(), edges.Units.end(), unit);
  if (after == edges.Units.begin()) return static_cast<double>(edges.Dots.front());
  if (after == edges.Units.end()) return static_cast<double>(edges.Dots.back());
  const std::size_t i = static_cast<std::size_t>(after - edges.Units.begin());
  const double u0 = static_cast<double>(edges.Units[i - 1]),
               u1 = static_cast<double>(edges.Units[i]);
  const double d0 = static_cast<double>(edges.Dots[i - 1]), d1 = static_cast<double>(edges.Dots[i]);
  return d0 + (d1 - d0) * (unit - u0) / (u1 - u0);
}

// The field's dots across: where it starts and how many.
struct Room {
  int64_t Start = 0, Dots = 0;
};

Room Across(const BarsItem& item, const DotGrid& grid) {
  const BarsGrid& g = item.Grid;
  const int64_t left = Dot(g.Field.X, grid.DotsPerMMX, grid.OffsetX);
  return {left, Dot(g.Field.X + g.Field.W, grid.DotsPerMMX, grid.OffsetX) - left};
}

// The largest dots per module with which the symbol fits its room, its edges
// at that, or 0 when not even one dot per module fits.
int64_t LinearFit(const BarsItem& item, const Room& room, Edges& edges) {
  const BarsGrid& g = item.Grid;
  // No element is narrower than its share, so the answer is at most this.
  int64_t n = std::max<int64_t>(1, room.Dots * g.UnitsPerModule / std::max(g.Columns, 1));
  edges = LinearEdges(item, n);
  while (n > 1 && edges.Dots.back() > room.Dots) edges = LinearEdges(item, --n);
  return edges.Dots.back() > room.Dots ? 0 : n;
}

BarsInDots Linear(const BarsItem& item, const DotGrid& grid) {
  const BarsGrid& g = item.Grid;
  const Room room = Across(item, grid);
  Edges edges;
  const int64_t n = LinearFit(item, room, edges);
  // Too small for whole dots: the bars as laid, never outside the field.
  if (n == 0) return RoundedEdges(item, grid);
  const int64_t fieldLeft = room.Start;

  BarsInDots out;
  out.DotsPerModule = static_cast<int>(n);
  const int64_t start = Placed(fieldLeft, room.Dots, edges.Dots.back(), g.Align);
  out.Bars.reserve(item.Bars.size());
  for (std::size_t i = 0; i < item.Bars.size(); ++i) {
    const PageRect& bar = item.Bars[i];
    const int64_t x0 = start + edges.Dots[2 * i + 1], x1 = start + edges.Dots[2 * i + 2];
    const int64_t y0 = Dot(bar.Y, grid.DotsPerMMY, grid.OffsetY);
    const int64_t y1 = std::max(Dot(bar.Y + bar.H, grid.DotsPerMMY, grid.OffsetY), y0 + 1);
    if (x1 > x0 && bar.H > 0) out.Bars.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  out.TextShifts.reserve(item.Texts.size());
  for (const BarsText& text : item.Texts) {
    const double unit = (text.Centre - g.Left) / g.Unit;
    const double dot = static_cast<double>(start) + DotAt(edges, unit);
    out.TextShifts.push_back((dot - grid.OffsetX) / grid.DotsPerMMX - text.Centre);
  }
  return out;
}

// Dots across per module of a matrix, as large as fits both ways, or 0 when
// one does not fit.
int64_t MatrixFit(const BarsItem& item, const DotGrid& grid) {
  const BarsGrid& g = item.Grid;
  const int64_t left = Dot(g.Field.X, grid.DotsPerMMX, grid.OffsetX);
  const int64_t top = Dot(g.Field.Y, grid.DotsPerMMY, grid.OffsetY);
  const int64_t roomX = Dot(g.Field.X + g.Field.W, grid.DotsPerMMX, grid.OffsetX) - left;
  const int64_t roomY = Dot(g.Field.Y + g.Field.H, grid.DotsPerMMY, grid.OffsetY) - top;
  // Square modules: dots down are dots across in proportion to the resolutions.
  const double downPerAcross = grid.DotsPerMMY / grid.DotsPerMMX;
  const int64_t fitX = roomX / std::max(g.Columns, 1);
  const int64_t fitY = static_cast<int64_t>(
      std::floor(static_cast<double>(roomY / std::max(g.Rows, 1)) / downPerAcross + 1e-9));
  int64_t n = std::max<int64_t>(0, std::min(fitX, fitY));
  auto down = [downPerAcross](int64_t across) {
    return std::max<int64_t>(1, std::llround(static_cast<double>(across) * downPerAcross));
  };
  while (n > 0 && down(n) * g.Rows > roomY) --n;
  return n;
}

BarsInDots Matrix(const BarsItem& item, const DotGrid& grid) {
  const BarsGrid& g = item.Grid;
  const int64_t nX = MatrixFit(item, grid);
  if (nX == 0) return RoundedEdges(item, grid);
  const double downPerAcross = grid.DotsPerMMY / grid.DotsPerMMX;
  const int64_t nY = std::max<int64_t>(1, std::llround(static_cast<double>(nX) * downPerAcross));
  const int64_t left = Dot(g.Field.X, grid.DotsPerMMX, grid.OffsetX);
  const int64_t top = Dot(g.Field.Y, grid.DotsPerMMY, grid.OffsetY);
  const int64_t roomX = Dot(g.Field.X + g.Field.W, grid.DotsPerMMX, grid.OffsetX) - left;
  const int64_t roomY = Dot(g.Field.Y + g.Field.H, grid.DotsPerMMY, grid.OffsetY) - top;
  const int64_t x0 = Placed(left, roomX, nX * g.Columns, taCenter);
  const int64_t y0 = Placed(top, roomY, nY * g.Rows, taCenter);

  BarsInDots out;
  out.DotsPerModule = static_cast<int>(nX);
  out.Bars.reserve(item.Bars.size());
  for (const PageRect& bar : item.Bars) {
    const int64_t c0 = UnitOf(bar.X, g.Left, g.Unit, g.Columns),
                  c1 = UnitOf(bar.X + bar.W, g.Left, g.Unit, g.Columns);
    const int64_t r0 = UnitOf(bar.Y, g.Top, g.Unit, g.Rows),
                  r1 = UnitOf(bar.Y + bar.H, g.Top, g.Unit, g.Rows);
    if (c1 > c0 && r1 > r0)
      out.Bars.push_back({x0 + c0 * nX, y0 + r0 * nY, (c1 - c0) * nX, (r1 - r0) * nY});
  }
  out.TextShifts.assign(item.Texts.size(), 0);
  return out;
}

bool UsableGrid(const BarsItem& item, const DotGrid& grid) {
  const BarsGrid& g = item.Grid;
  // A saved report may carry anything: a grid that makes no sense is ignored.
  constexpr int kMostUnits = 1 << 20;
  return g.Unit > 0 && std::isfinite(g.Unit) && g.Columns > 0 && g.Columns <= kMostUnits &&
         g.Rows >= 0 && g.Rows <= kMostUnits && std::isfinite(g.Left) && std::isfinite(g.Top) &&
         g.UnitsPerModule > 0 && grid.DotsPerMMX > 0 && grid.DotsPerMMY > 0 &&
         std::isfinite(g.Field.X) && std::isfinite(g.Field.W) && std::isfinite(g.Field.Y) &&
         std::isfinite(g.Field.H);
}

}  // namespace

DotGrid DotGrid::AtDpi(double dpi) { return {dpi / kMMPerInch, dpi / kMMPerInch, 0, 0}; }

BarsInDots PlaceBarsOnDots(const BarsItem& item, const DotGrid& grid) {
  if (!UsableGrid(item, grid)) return RoundedEdges(item, grid);
  return item.Grid.Rows > 0 ? Matrix(item, grid) : Linear(item, grid);
}

int DotsPerModuleOn(const BarsItem& item, const DotGrid& grid, int64_t* symbolDots) {
  if (!UsableGrid(item, grid)) return 0;
  if (item.Grid.Rows > 0) {
    const int64_t n = MatrixFit(item, grid);
    if (symbolDots) *symbolDots = static_cast<int64_t>(item.Grid.Columns) * std::max<int64_t>(n, 1);
    return static_cast<int>(n);
  }
  Edges edges;
  const int64_t n = LinearFit(item, Across(item, grid), edges);
  if (symbolDots) *symbolDots = edges.Dots.back();  // LinearFit ends at one dot when none fits
  return static_cast<int>(n);
}

void PutBarsOnDots(Page& page, const DotGrid& grid) {
  if (!(grid.DotsPerMMX > 0) || !(grid.DotsPerMMY > 0)) return;
  auto mmX = [&grid](int64_t dot) {
    return (static_cast<double>(dot) - grid.OffsetX) / grid.DotsPerMMX;
  };
  auto mmY = [&grid](int64_t dot) {
    return (static_cast<double>(dot) - grid.OffsetY) / grid.DotsPerMMY;
  };
  for (PageItem& item : page.Items) {
    auto* bars = std::get_if<BarsItem>(&item);
    if (!bars || !(bars->Grid.Unit > 0)) continue;
    const BarsInDots dots = PlaceBarsOnDots(*bars, grid);
    // Cleared only after the placement, which reads the laid-out bars.
    bars->Bars.clear();
    // The size is the difference of the converted edges, so that X + W leads back to the
    // right-hand dot edge.
    for (const DotRect& bar : dots.Bars)
      bars->Bars.push_back({mmX(bar.X), mmY(bar.Y), mmX(bar.X + bar.W) - mmX(bar.X),
                            mmY(bar.Y + bar.H) - mmY(bar.Y)});
    for (std::size_t i = 0; i < bars->Texts.size(); ++i)
      bars->Texts[i].Line.X += dots.TextShifts[i];
    // The old grid no longer describes the moved bars; reading them against it again would give
    // wrong units.
    bars->Grid = {};
  }
}

}  // namespace kolvex
