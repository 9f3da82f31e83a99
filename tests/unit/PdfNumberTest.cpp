// Numbers in content streams: at most four decimals, never an exponent or
// "-0", halves away from zero, and what RoundedPdfNumber says was written.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "render/PdfObjectWriter.h"

namespace kolvex {
namespace {

std::string Written(double value) {
  std::string out;
  AppendPdfNumber(out, value);
  return out;
}

TEST(PdfNumberTest, FourDecimalsAtMostAndNothingAReaderCannotParse) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {0.1, "0.1"},
      {12.5, "12.5"},
      {-12.5, "-12.5"},
      {841.8898, "841.8898"},
      {1.23456, "1.2346"},
      {0.00005, "0.0001"},
      {-0.00005, "-0.0001"},
      {0.000049, "0"},
      {-0.000049, "0"},  // not "-0"
      {-3.99995, "-4"},
      {9.99996, "10"},
      {1.05, "1.05"},
      {123456789.12345, "123456789.1235"},
      {1e12, "1000000000"},  // far beyond any page: held at a billion
      {-1e300, "-1000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {1e-300, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    const std::string text = Written(c.Value);
    EXPECT_EQ(text, c.Text);
    double parsed = 0;
    std::from_chars(text.data(), text.data() + text.size(), parsed);
    EXPECT_EQ(parsed, RoundedPdfNumber(c.Value));
  }
}

TEST(PdfNumberTest, EveryTenThousandthOfAPageReadsBackAsWritten) {
  // A sweep of A4 coordinates and of differences between them.
  for (long step = -8'419'000; step <= 8'419'000; step += 997) {
    const double value = static_cast<double>(step) / 10000 + 0.00003;
    const std::string text = Written(value);
    double parsed = 0;
    std::from_chars(text.data(), text.data() + text.size(), parsed);
    ASSERT_EQ(parsed, RoundedPdfNumber(value)) << value;
    ASSERT_LT(std::abs(parsed - value), 0.00005 + 1e-12) << value;
  }
}

}  // namespace
}  // namespace kolvex
