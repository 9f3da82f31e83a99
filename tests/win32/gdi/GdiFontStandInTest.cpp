// The face GDI prints a family in, against the one asked for: a family the
// system lacks is named with its stand-in, one it has or one made to its
// measures is not. Under Wine, Arial is Liberation Sans by Wine's own
// replacement, while Courier New, with no replacement, comes out in a
// proportional face and loses its columns.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/GdiTextMetrics.h"

namespace kolvex {
namespace {

TEST(GdiFontStandIn, OnlyAFamilyTheSystemLacksIsNamed) {
  const struct {
    const char* family;
    const char* standIn;
  } cases[] = {
      {"Arial", ""},
      {"Liberation Sans", ""},
      {"liberation mono", ""},
      {"DejaVu Sans Mono", ""},
      {"Ariel", "Liberation Sans"},
      {"Courier New", "Liberation Sans"},
      {"Times New Roman", "Liberation Sans"},
  };
  GdiTextMetrics metrics;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    EXPECT_EQ(metrics.StandIn(PageFont{c.family, 10, 0}), c.standIn);
    // Asked again, and in another style: the same answer.
    EXPECT_EQ(metrics.StandIn(PageFont{c.family, 12, fsBold}), c.standIn);
  }
}

}  // namespace
}  // namespace kolvex
