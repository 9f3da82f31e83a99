/*
 * Numbers the plain code points without gaps across a sorted list of ranges. The table size and
 * the lookup both come from that one list, so a slot found is always below the count.
 */
#include "platform/posix/PlainCharacters.h"

namespace kolvex::plain_characters {
namespace {

struct CodeRange {
  char32_t First, Last;
};

// Both ends belong to a range. Keep the ranges ascending and apart, because the lookup gives up at
// the first one that starts above the code point, and keep ASCII first, because the inline Slot
// gives it places 0 to 94.
constexpr CodeRange kPlainRanges[] = {
    {0x0020, 0x007E}, {0x00A0, 0x00AC}, {0x00AE, 0x02FF}, {0x0370, 0x0482}, {0x048A, 0x04FF},
    {0x1E00, 0x1EFF}, {0x2010, 0x2026}, {0x2030, 0x205E}, {0x20A0, 0x20C0}, {0x2100, 0x214F},
};

constexpr std::size_t kCount = [] {
  std::size_t n = 0;
  for (CodeRange r : kPlainRanges) n += r.Last - r.First + 1;
  return n;
}();

}  // namespace

std::size_t Count() { return kCount; }

// U+00A0 gets 95, after the 95 ASCII places; U+00AD lies between two ranges and gets -1.
int SlotBeyondAscii(char32_t codePoint) {
  int base = 0;
  for (CodeRange r : kPlainRanges) {
    if (codePoint < r.First) return -1;
    if (codePoint <= r.Last) return base + static_cast<int>(codePoint - r.First);
    base += static_cast<int>(r.Last - r.First + 1);
  }
  return -1;
}

}  // namespace kolvex::plain_characters
