#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeSystem.h"
#include "engine/Masks.h"
#include "engine/QRPrinter.h"
#include "engine/TextEncoding.h"

namespace kolvex {
namespace {

struct MaskCase {
  int codePage;
  std::string mask;
  std::string name;
  bool matches;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << c.codePage << " \"" << c.mask << "\" ~ \"" << c.name << "\"";
}

class MaskMatching : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskMatching, MatchesWholeName) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(TMask(c.mask, c.codePage).Matches(c.name), c.matches);
}

const std::string kLong(255, 'a');

INSTANTIATE_TEST_SUITE_P(
    Rules, MaskMatching,
    ::testing::Values(
        // Whole name, ASCII letters in either case.
        MaskCase{1252, "HP", "HP", true}, MaskCase{1252, "HP", "HP1", false},
        MaskCase{1252, "HP", "H", false}, MaskCase{1252, "HP", "XHP", false},
        MaskCase{1252, "epson tm-t20", "EPSON TM-T20", true},
        // Accented letters match only themselves: É (C9) is not é (E9).
        MaskCase{1252, "\xE9pson", "\xC9PSON", false}, MaskCase{1252, "\xE9pson", "\xE9PSON", true},
        // "*" takes any run, also none; "?" exactly one character.
        MaskCase{1252, "*", "", true}, MaskCase{1252, "HP*", "HP", true},
        MaskCase{1252, "HP*", "HP LaserJet", true}, MaskCase{1252, "*jet*", "HP LaserJet 4", true},
        MaskCase{1252, "*jet", "HP LaserJet 4", false}, MaskCase{1252, "?", "", false},
        MaskCase{1252, "H?P", "HxP", true}, MaskCase{1252, "H?P", "HP", false},
        MaskCase{1252, "a*b*c", "aXbYbZc", true}, MaskCase{1252, "a*b*c", "aXbYc Z", false},
        // A "?" directly after "*" is absorbed, also a run of them.
        MaskCase{1252, "A*?", "A", true}, MaskCase{1252, "A*??", "A", true},
        MaskCase{1252, "A?*", "A", false}, MaskCase{1252, "*?*?", "", true},
        // Sets, ranges, negation; a range holds both cases of its letters.
        MaskCase{1252, "[abc]x", "Bx", true}, MaskCase{1252, "[abc]x", "dx", false},
        MaskCase{1252, "[a-f]", "D", true}, MaskCase{1252, "[A-F]", "c", true},
        MaskCase{1252, "[a-f]", "g", false}, MaskCase{1252, "[f-a]", "f", false},
        MaskCase{1252, "[!a-c]", "d", true}, MaskCase{1252, "[!a-c]", "B", false},
        MaskCase{1252, "[!a-c]", "", false}, MaskCase{1252, "[*?]", "*", true},
        MaskCase{1252, "[*?]", "a", false}, MaskCase{1252, "[\xE9]", "\xC9", false},
        // Malformed masks: "[" without "]" stands for itself and what follows
        // keeps its meaning; an empty set matches nothing, "[!]" any one
        // character; "-" first or last in a set is itself.
        MaskCase{1252, "[abc", "[ABC", true}, MaskCase{1252, "[abc", "a", false},
        MaskCase{1252, "[HP*", "[HP LaserJet", true}, MaskCase{1252, "[]", "", false},
        MaskCase{1252, "[]x", "x", false}, MaskCase{1252, "[]]", "]", false},
        MaskCase{1252, "[!]", "z", true}, MaskCase{1252, "[-a]", "-", true},
        MaskCase{1252, "[a-]", "-", true}, MaskCase{1252, "[a-]", "b", false},
        MaskCase{1252, "HP-", "hp-", true}, MaskCase{1252, "a]", "A]", true},
        MaskCase{1252, std::string(40, '*') + "x", "abcx", true},
        // Masks that would take exponential time with a naive matcher.
        MaskCase{1252, std::string(200, '*'), kLong, true},
        MaskCase{1252,
                 [] {
                   std::string m;
                   for (int i = 0; i < 60; ++i) m += "*a";
                   return m + "*b";
                 }(),
                 kLong, false},
        MaskCase{1252, std::string(255, '?'), kLong, true},
        MaskCase{1252, std::string(255, '?'), kLong.substr(1), false},
        // Double-byte code page: a lead byte and its trail are one character,
        // matched only by the same two bytes; one in a set is ignored.
        MaskCase{932, "?", "\x82\xA0", true}, MaskCase{1252, "?", "\x82\xA0", false},
        MaskCase{932, "\x82\x41", "\x82\x41", true}, MaskCase{932, "\x82\x41", "\x82\x61", false},
        MaskCase{932, "[\x82\xA0]", "\x82\xA0", false}, MaskCase{932, "[\x82\xA0z]", "Z", true},
        MaskCase{932, "[!\x82\xA0]", "\x82\xA0", true},
        // The trail of a lead byte is no "]": under 1252 the set closes early.
        MaskCase{1252, "[\x82]]", "\x82]", true}, MaskCase{932, "[\x82]]", "\x82]", false},
        MaskCase{932, "a?", "a\x82", true},  // a lead byte at the end stands alone
        // UTF-8: a sequence is one character.
        MaskCase{65001, "Caf?", "Caf\xC3\xA9", true}, MaskCase{1252, "Caf?", "Caf\xC3\xA9", false},
        MaskCase{65001, "[\xC3\xA9]", "\xC3\xA9", false}));

TEST(MaskCodePage, FollowsTheLibrarysCodePage) {
  const int previous = SelectCodePage(65001);
  const bool utf8 = TMask("Caf?").Matches("Caf\xC3\xA9");
  SelectCodePage(1252);
  const bool ansi = TMask("Caf?").Matches("Caf\xC3\xA9");
  SelectCodePage(previous);
  EXPECT_TRUE(utf8);
  EXPECT_FALSE(ansi);
}

class PrinterByMask : public ::testing::Test {
 protected:
  void Install(std::vector<std::string> names) { system_.SetPrinters(std::move(names)); }
  FakeSystem system_;
};

TEST_F(PrinterByMask, FirstMatchingPrinterWins) {
  Install({"HP LaserJet 4", "Epson TM-T20", "HP DeskJet", "Caja"});
  const std::vector<std::pair<std::string, int>> cases = {
      {"", -1},    {"*", 0},    {"*jet*", 0}, {"*DESK*", 2}, {"epson*", 1},
      {"Caja", 3}, {"caj", -1}, {"Caja*", 3}, {"nada", -1},  {"[!H]*", 1},
  };
  for (const auto& [mask, index] : cases) EXPECT_EQ(IndiceImpresora(mask), index) << mask;
}

TEST_F(PrinterByMask, NoPrinterInstalled) {
  Install({});
  EXPECT_EQ(IndiceImpresora("*"), -1);
}

}  // namespace
}  // namespace kolvex
