/*
 * Checks the short date, short time and measurement system read from the user's locale. The first
 * part is pure string work: a locale's time format goes in and the same format without seconds
 * comes out. The second builds real locales once for the suite, points the environment at them
 * before each test and formats a fixed moment under several locales and code pages. The
 * environment must be in place before a setting is read, and each test gives its own back.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "CupsFixture.h"
#include "engine/TextEncoding.h"
#include "platform/SystemSettings.h"
#include "platform/posix/ShortTimeFormat.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace kolvex::testing {
namespace {

// glibc's newlocale leaks its copy of LOCPATH at every call while LOCPATH is
// set; only these tests set it.
template <class F>
auto WithPrivateLocales(F f) {
#if defined(__SANITIZE_ADDRESS__)
  // Leak checking is off just for the call. The result is kept in a variable so that checking is
  // on again before the return.
  __lsan_disable();
  auto result = f();
  __lsan_enable();
  return result;
#else
  return f();
#endif
}

struct TimeFormatCase {
  std::string timeFormat, amPmFormat, shortFormat;
};

class TimeWithoutSeconds : public ::testing::TestWithParam<TimeFormatCase> {};

// Pure string work, so it needs no locale on the machine.
TEST_P(TimeWithoutSeconds, DropsTheSecondsAndWhatBelongsToThem) {
  const TimeFormatCase& c = GetParam();
  EXPECT_EQ(ShortTimeFormat(c.timeFormat, c.amPmFormat), c.shortFormat) << c.timeFormat;
}

// The separator before the seconds goes with them ("%H.%M.%S" gives "%H.%M"), and so does a unit
// written after them. "%r" stands for the locale's AM/PM format, or for "%I:%M:%S %p" when that is
// empty. In "%%S" the percent sign is a literal one, so the S is text and stays.
INSTANTIATE_TEST_SUITE_P(LocaleFormats, TimeWithoutSeconds,
                         ::testing::Values(TimeFormatCase{"%H:%M:%S", "", "%H:%M"},
                                           TimeFormatCase{"%T", "", "%H:%M"},
                                           TimeFormatCase{"%H.%M.%S", "", "%H.%M"},
                                           TimeFormatCase{"%r", "%I:%M:%S %p", "%I:%M %p"},
                                           TimeFormatCase{"%r", "", "%I:%M %p"},
                                           TimeFormatCase{"%l:%M:%S %p %Z", "", "%l:%M %p %Z"},
                                           TimeFormatCase{"%H時%M分%S秒", "", "%H時%M分"},
                                           TimeFormatCase{"%p%I時%M分%S秒 %Z", "", "%p%I時%M分 %Z"},
                                           TimeFormatCase{"%OH:%OM:%OS", "", "%OH:%OM"},
                                           TimeFormatCase{"%-I:%M:%S", "", "%-I:%M"},
                                           TimeFormatCase{"%H:%M", "", "%H:%M"},
                                           TimeFormatCase{"%%S %H:%M", "", "%%S %H:%M"}));

// Locales built for the test with localedef into a private LOCPATH, so the
// machine needs only the locale sources.
class UserLocaleSettings : public ::testing::Test {
 protected:
  // Runs once, as building locales is slow work to repeat. If the folder cannot be made,
  // localeDir_ stays empty and SetUp skips the tests.
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/kolvex-locales-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    localeDir_ = pattern;
    for (const char* wanted : {"en_US ISO-8859-1", "de_DE ISO-8859-1", "ja_JP EUC-JP"}) {
      const std::string s = wanted;
      // "en_US ISO-8859-1" splits at the space into name and charset and is built as
      // en_US.ISO-8859-1, the name the tests put in LC_ALL.
      const std::string name = s.substr(0, s.find(' ')), charset = s.substr(s.find(' ') + 1);
      const std::string command = "localedef -i " + name + " -f " + charset + " " + localeDir_ +
                                  "/" + name + "." + charset + " >/dev/null 2>&1";
      const int status = std::system(command.c_str());
      // Exit status 1 means warnings only: the locale is there.
      if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) missing_ = true;
    }
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    if (!localeDir_.empty()) std::filesystem::remove_all(localeDir_, ignored);
  }

  // GoogleTest still calls TearDown after a skip; environment_ is then empty and its reset does
  // nothing.
  void SetUp() override {
    if (localeDir_.empty() || missing_) GTEST_SKIP() << "needs localedef and the locale sources";
    environment_.emplace();
    environment_->Set("LOCPATH", localeDir_.c_str());
    environment_->Set("TZ", "UTC");
    // LC_ALL outranks the category variables and those outrank LANG, so values inherited from the
    // machine could hide what a test sets.
    for (const char* name : {"LC_ALL", "LANG", "LC_TIME", "LC_MEASUREMENT", "LANGUAGE"})
      environment_->Set(name, nullptr);
    ::tzset();
  }
  // The variables go back first, so that tzset reads the TZ that later tests will run with.
  void TearDown() override {
    environment_.reset();
    ::tzset();  // localtime_r reads TZ only then
  }
  void Set(const char* name, const char* value) { environment_->Set(name, value); }

  static inline std::string localeDir_;
  // One locale that fails to build skips every test of this fixture.
  static inline bool missing_ = false;
  std::optional<ScopedEnvironment> environment_;
};

TEST_F(UserLocaleSettings, ShortDateTimeAndMeasurement) {
  struct Case {
    const char* locale;
    int codePage;
    bool us;
    std::string date, time;
  };
  // The Japanese rows differ only in code page: 65001 is UTF-8 and keeps the characters, while
  // 1252 has none of them and each becomes a single '?'.
  const Case cases[] = {
      {"C", 1252, false, "03/05/24", "14:07"},
      {"en_US.ISO-8859-1", 1252, true, "03/05/2024", "02:07 PM"},
      {"de_DE.ISO-8859-1", 1252, false, "05.03.2024", "14:07"},
      {"ja_JP.EUC-JP", 65001, false, "2024年03月05日", "14時07分"},
      {"ja_JP.EUC-JP", 1252, false, "2024?03?05?", "14?07?"},
      {"xx_XX.UTF-8", 1252, false, "03/05/24", "14:07"},  // not installed: C
  };
  const std::time_t t = 1709647629;  // 2024-03-05 14:07:09 UTC
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.codePage));
    Set("LC_ALL", c.locale);
    // The selected code page outlasts the row, so the previous one is kept and put back below.
    const int previous = SelectCodePage(c.codePage);
    EXPECT_EQ(WithPrivateLocales(UsesUSMeasurement), c.us);
    EXPECT_EQ(WithPrivateLocales([&] { return FormatShortDate(t); }), c.date);
    EXPECT_EQ(WithPrivateLocales([&] { return FormatShortTime(t); }), c.time);
    SelectCodePage(previous);
  }
}

// LC_MEASUREMENT overrides LANG for its own category alone: US measurement beside a German date.
TEST_F(UserLocaleSettings, MeasurementFollowsItsOwnCategory) {
  Set("LANG", "de_DE.ISO-8859-1");
  Set("LC_MEASUREMENT", "en_US.ISO-8859-1");
  EXPECT_TRUE(WithPrivateLocales(UsesUSMeasurement));
  EXPECT_EQ(WithPrivateLocales([] { return FormatShortDate(1709647629); }), "05.03.2024");
}

}  // namespace
}  // namespace kolvex::testing
