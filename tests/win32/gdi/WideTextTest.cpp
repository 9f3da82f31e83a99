// Conversions between the library's byte texts and the wide API: what every
// page text, font name and file name goes through on Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/WideText.h"

namespace kolvex {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

TEST(WideTextTest, Utf8BecomesUtf16AndBackUnchanged) {
  struct Case {
    const char* What;
    std::string Utf8;
    std::wstring Wide;
  };
  const Case cases[] = {
      {"empty", "", L""},
      {"ascii", "Total: 12.50", L"Total: 12.50"},
      {"two-byte", "A\xC3\xB1o", L"A\u00F1o"},
      {"three-byte", "\xE2\x82\xAC 5", L"\u20AC 5"},
      {"four-byte: a surrogate pair", "\xF0\x9F\x98\x80!", std::wstring{0xD83D, 0xDE00, L'!'}},
      {"last of the BMP", "\xEF\xBF\xBF", std::wstring{0xFFFF}},
      {"first beyond it", "\xF0\x90\x80\x80", std::wstring{0xD800, 0xDC00}},
      {"a zero inside", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(WideFromUtf8(c.Utf8), c.Wide);
    EXPECT_EQ(Utf8FromWide(c.Wide), c.Utf8);
  }
}

// Broken bytes never fail a conversion nor vanish: each bad sequence shows
// as a replacement character and the good text around it stays.
TEST(WideTextTest, BrokenUtf8ComesOutAsReplacementCharacters) {
  struct Case {
    const char* What;
    std::string Utf8;
    std::wstring Before, After;  // the good text on either side
  };
  const Case cases[] = {
      {"a lone continuation byte", "a\x80z", L"a", L"z"},
      {"a lead byte without its continuation", "a\xC3(z", L"a", L"(z"},
      {"cut at the end", "ab\xE2\x82", L"ab", L""},
      {"an overlong slash", "a\xC0\xAFz", L"a", L"z"},
      {"a surrogate written in UTF-8", "a\xED\xA0\x80z", L"a", L"z"},
      {"beyond U+10FFFF", "a\xF4\x90\x80\x80z", L"a", L"z"},
      {"0xFF", "a\xFFz", L"a", L"z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::wstring wide = WideFromUtf8(c.Utf8);
    ASSERT_GE(wide.size(), c.Before.size() + 1 + c.After.size());
    EXPECT_EQ(wide.substr(0, c.Before.size()), c.Before);
    EXPECT_EQ(wide.substr(wide.size() - c.After.size()), c.After);
    const std::wstring middle =
        wide.substr(c.Before.size(), wide.size() - c.Before.size() - c.After.size());
    EXPECT_EQ(middle.find_first_not_of(kReplacement), std::wstring::npos)
        << "only replacement characters between the good text";
  }
}

TEST(WideTextTest, LoneSurrogatesBecomeReplacementCharactersInUtf8) {
  struct Case {
    const char* What;
    std::wstring Wide;
  };
  const Case cases[] = {
      {"a high surrogate alone", std::wstring{L'a', 0xD83D, L'z'}},
      {"a low surrogate alone", std::wstring{L'a', 0xDE00, L'z'}},
      {"the pair reversed", std::wstring{L'a', 0xDE00, 0xD83D, L'z'}},
      {"a high surrogate at the end", std::wstring{L'a', L'z', 0xD83D}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string utf8 = Utf8FromWide(c.Wide);
    EXPECT_EQ(utf8.front(), 'a');
    EXPECT_NE(utf8.find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD in UTF-8";
    EXPECT_EQ(utf8.find("\xED"), std::string::npos) << "no surrogate written out as UTF-8";
    // What comes back is valid UTF-16: no surrogate is left unpaired.
    const std::wstring back = WideFromUtf8(utf8);
    for (std::size_t i = 0; i < back.size(); ++i) {
      if (IS_HIGH_SURROGATE(back[i])) {
        ASSERT_LT(i + 1, back.size());
        EXPECT_TRUE(IS_LOW_SURROGATE(back[++i]));
      } else {
        EXPECT_FALSE(IS_LOW_SURROGATE(back[i])) << i;
      }
    }
  }
}

TEST(WideTextTest, CodePagesConvertTheirOwnCharacters) {
  struct Case {
    unsigned CodePage;
    std::string Bytes;
    std::wstring Wide;
  };
  const Case cases[] = {
      {1252, "\x80 \xF1\xD1 \x93x\x94", L"\u20AC \u00F1\u00D1 \u201Cx\u201D"},
      {850, "\xA4\xA5", L"\u00F1\u00D1"},
      {437, "\x9B", L"\u00A2"},
      {28591, "\xE9", L"\u00E9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CodePage);
    EXPECT_EQ(WideFromCodePage(c.CodePage, c.Bytes), c.Wide);
    EXPECT_EQ(CodePageFromWide(c.CodePage, c.Wide), c.Bytes);
  }
  // What a code page cannot hold comes out as the system's best fit, or
  // as its default character.
  EXPECT_EQ(CodePageFromWide(1252, L"a\u03A9z"), "aOz");
  EXPECT_EQ(CodePageFromWide(1252, L"a\u4E2Dz"), "a?z");
  // No such code page: nothing, never a failure.
  EXPECT_EQ(WideFromCodePage(4242, "abc"), L"");
  EXPECT_EQ(CodePageFromWide(4242, L"abc"), "");
}

// A file name the dialog gave in characters the ANSI code page lacks must
// not become another name: best fit would make a fullwidth solidus a real
// one and put the file in another folder.
TEST(WideTextTest, FileNamesAreNeverNarrowedToOtherCharacters) {
  struct Case {
    const char* What;
    std::wstring Wide;
  };
  const Case cases[] = {
      {"fullwidth reverse solidus", L"C:\\datos\\a\uFF3C..\uFF3Cb.pdf"},
      {"fullwidth solidus", L"C:\\datos\\a\uFF0F..\uFF0Fb.pdf"},
      {"fullwidth quote and colon", L"C:\\datos\\a\uFF02\uFF1Ab.pdf"},
      {"greek", L"C:\\datos\\\u03A9mega.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string narrow = AnsiFromWide(c.Wide);
    EXPECT_EQ(std::count(narrow.begin(), narrow.end(), '\\'), 2) << narrow;
    EXPECT_EQ(narrow.find_first_of("/\":O", 2), std::string::npos) << narrow;
    EXPECT_NE(narrow.find('?'), std::string::npos) << narrow;
  }
  // What the code page holds stays as it is.
  EXPECT_EQ(AnsiFromWide(L"C:\\datos\\factura.pdf"), "C:\\datos\\factura.pdf");
}

}  // namespace
}  // namespace kolvex
