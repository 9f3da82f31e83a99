/*
 * Scores a symbol for mask selection and tells, module by module, where a mask pattern inverts it.
 * QrPenalty copies each row and then each column into one shared buffer for LinePenalty, and adds
 * block and balance points in a second pass over the grid. Modules must be exactly 0 or 1, since
 * they are compared with a 0/1 pattern and summed as a count.
 */
#include "engine/QrCodeMask.h"

#include <cstdlib>
#include <vector>

namespace kolvex {
namespace {

constexpr int kRunPoints = 3;       // a run of five, and one more per module beyond
constexpr int kBlockPoints = 3;     // each 2 x 2 block of one colour
constexpr int kFinderPoints = 40;   // each finder-like pattern
constexpr int kBalancePoints = 10;  // each 5 % of dark share away from 50 %

// Rules 1 and 3 along one row or column.
int LinePenalty(const std::vector<uint8_t>& line) {
  const int n = static_cast<int>(line.size());
  int points = 0;
  for (int start = 0; start < n;) {
    int end = start;
    while (end < n && line[end] == line[start]) ++end;
    // A run of 5 costs 3 points and a run of 7 costs 3 + 2 = 5.
    if (end - start >= 5) points += kRunPoints + (end - start - 5);
    start = end;
  }
  // Outside the symbol lies the light quiet zone.
  auto lightFrom = [&](int from) {
    for (int i = from; i < from + 4; ++i)
      if (i >= 0 && i < n && line[i]) return false;
    return true;
  };
  static constexpr uint8_t kFinder[] = {1, 0, 1, 1, 1, 0, 1};
  for (int p = 0; p + 7 <= n; ++p) {
    bool match = true;
    for (int k = 0; k < 7 && match; ++k) match = line[p + k] == kFinder[k];
    // Light modules on either side are enough, and a pattern with both still counts once.
    if (match && (lightFrom(p - 4) || lightFrom(p + 7))) points += kFinderPoints;
  }
  return points;
}

}  // namespace

bool QrMaskInverts(int mask, int x, int y) {
  const int i = y, j = x;  // the standard's row and column
  switch (mask) {
    case 0:
      return (i + j) % 2 == 0;
    case 1:
      return i % 2 == 0;
    case 2:
      return j % 3 == 0;
    case 3:
      return (i + j) % 3 == 0;
    case 4:
      return (i / 2 + j / 3) % 2 == 0;
    case 5:
      // Neither remainder is negative, so the sum is 0 only when i * j divides by 6.
      return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
      return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    case 7:
      return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    default:
      return false;
  }
}

int QrPenalty(std::span<const uint8_t> modules, int size) {
  const auto at = [&](int x, int y) { return modules[static_cast<std::size_t>(y) * size + x]; };
  int points = 0;
  std::vector<uint8_t> line(static_cast<std::size_t>(size));
  for (int a = 0; a < size; ++a) {
    for (int b = 0; b < size; ++b) line[b] = at(b, a);
    points += LinePenalty(line);
    for (int b = 0; b < size; ++b) line[b] = at(a, b);
    points += LinePenalty(line);
  }
  long dark = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      dark += at(x, y);
      // The bounds tests come first so that at() never reads past the last column or row. Blocks
      // may overlap: a 3 x 3 area of one colour holds four.
      if (x + 1 < size && y + 1 < size && at(x, y) == at(x + 1, y) && at(x, y) == at(x, y + 1) &&
          at(x, y) == at(x + 1, y + 1))
        points += kBlockPoints;
    }
  const long total = static_cast<long>(size) * size;
  // Integer division drops part steps: 265 dark of 441 gives 890 / 441 = 2, so 20 points.
  points += kBalancePoints * static_cast<int>(std::labs(20 * dark - 10 * total) / total);
  return points;
}

}  // namespace kolvex
