/*
 * Checks how ReaderState cuts text into tokens. Tables of input and expected tokens run through
 * one parameterised test, while separate tests cover the end of input, token positions, reading in
 * pieces, read errors and notes. A reader is a moving cursor: SigToken advances it, and Token,
 * Line, Column and AtEnd then describe where it stopped, so each loop makes a first SigToken call
 * before asking anything. Tests that collect notes own the vector and lend its address through
 * ReadOptions, so it is declared before the reader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/KolvexError.h"
#include "parser/ReaderState.h"

namespace kolvex {
namespace {

// Every token up to the end, as SigToken yields them.
std::vector<std::string> Tokens(ReaderState& state) {
  std::vector<std::string> out;
  // The loop stops on AtEnd, not on an empty token, because '' yields an empty token in the middle
  // of a text. AtEnd is asked before Token is stored, so the empty result of the last call is left
  // out.
  for (state.SigToken(); !state.AtEnd(); state.SigToken()) out.push_back(state.Token());
  return out;
}

std::vector<std::string> Tokens(const std::string& text) {
  ReaderState state(text);
  return Tokens(state);
}

struct LexCase {
  // Becomes the test's name through the lambda of each suite, so GoogleTest needs it unique within
  // its suite and made of letters, digits or underscores.
  const char* name;
  std::string input;
  std::vector<std::string> tokens;
};

// Shared by the Lexer and Comments tables below; the prefix of each keeps their test names apart.
class LexerTokens : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexerTokens, SplitsAsTheLanguageSays) {
  EXPECT_EQ(Tokens(GetParam().input), GetParam().tokens);
}

// Both texts are longer than either limit, 255 characters for a word and 253 for quoted text. The
// cases add NEXT behind them to show that the excess is dropped and does not come back as another
// token. The word is in capitals already, so folding leaves it unchanged.
const std::string k300(300, 'x');
const std::string k300Word(300, 'W');

// Some literals are split after \x7f or \x1a because a hex escape takes in every hex digit that
// follows, and a joined "b" or "cd" would become part of it. In the last case 252 x's and the
// doubled apostrophe make 253 characters, which is the limit, so the y is dropped.
INSTANTIATE_TEST_SUITE_P(
    Lexer, LexerTokens,
    ::testing::Values(
        LexCase{"Empty", "", {}}, LexCase{"OnlyWhiteSpace", " \t\r\n \n", {}},
        LexCase{"WordsFoldedToCapitals", "banda Detalle1 x_y", {"BANDA", "DETALLE1", "X_Y"}},
        LexCase{"AccentedLettersKeepTheirCase", "a\xe9\xf1z", {"A\xe9\xf1Z"}},
        LexCase{"QuotedTextKeepsCase", "'Mi tienda' \"Courier New\"", {"Mi tienda", "Courier New"}},
        LexCase{"CommaIsNoDecimalMark", "MARGEN 10,5", {"MARGEN", "10", ",", "5"}},
        LexCase{"FullStopBelongsToNumber", "10.5 1.2.3", {"10.5", "1.2.3"}},
        LexCase{"SignIsASeparateToken", "-5 +3", {"-", "5", "+", "3"}},
        LexCase{"MaskWordThenAsterisk", "IMPRESORA termica*", {"IMPRESORA", "TERMICA", "*"}},
        LexCase{"EverySeparatorAlone", "#", {"#"}},
        LexCase{"SeparatorsSplitWords",
                "a(b)c;d=e|f,g+h",
                {"A", "(", "B", ")", "C", ";", "D", "=", "E", "|", "F", ",", "G", "+", "H"}},
        LexCase{"LoneHyphenSlashAsterisk", "a - b / c * d", {"A", "-", "B", "/", "C", "*", "D"}},
        LexCase{"TwoSlashesAreTwoTokens", "a//b", {"A", "/", "/", "B"}},
        LexCase{"StrayBlockCloser", "a */ b", {"A", "*/", "B"}},
        LexCase{"DoubledApostrophe", "'it''s' x", {"it's", "X"}},
        LexCase{"DoubledDoubleQuote", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
        LexCase{"OtherQuoteIsOrdinary", "'a\"b' \"c'd\"", {"a\"b", "c'd"}},
        LexCase{"EmptyQuotedText", "'' x", {"", "X"}},
        LexCase{"QuotedTextSpansLines", "'a\nb -- c' d", {"a\nb -- c", "D"}},
        LexCase{"UnclosedQuoteRunsToEnd", "x 'abc", {"X", "abc"}},
        LexCase{"QuoteRightAfterWord", "ab'cd'ef", {"AB", "cd", "EF"}},
        LexCase{"ControlCharactersAreWordCharacters",
                "a\x01\x7f"
                "b",
                {"A\x01\x7f"
                 "B"}},
        LexCase{"CtrlZEndsTheFile", "A B\x1a C D", {"A", "B"}},
        LexCase{"CtrlZInsideQuotedText",
                "'ab\x1a"
                "cd' E",
                {"ab"}},
        LexCase{"LastTokenWithoutLineBreak", "ALTO 14", {"ALTO", "14"}},
        LexCase{"WordCutTo255", k300Word + " NEXT", {std::string(255, 'W'), "NEXT"}},
        LexCase{"QuotedTextCutTo253", "'" + k300 + "' NEXT", {std::string(253, 'x'), "NEXT"}},
        LexCase{"DoubledQuoteCountsAsOneCharacter",
                "'" + std::string(252, 'x') + "''y'",
                {std::string(252, 'x') + "'"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Comment openers and closers stay as the current token; what they hide does not.
INSTANTIATE_TEST_SUITE_P(
    Comments, LexerTokens,
    ::testing::Values(LexCase{"RemLine", "REM hello 'x\nA", {"REM", "A"}},
                      LexCase{"RemAnyCase", "rem hello\nA", {"REM", "A"}},
                      LexCase{"RemarkIsAWord", "REMARK A", {"REMARK", "A"}},
                      LexCase{"RemWithFullStopIsAWord", "REM. A", {"REM.", "A"}},
                      LexCase{"QuotedRemOpensComment", "'REM' hidden\nA", {"REM", "A"}},
                      LexCase{"DashDashAfterValues",
                              "ALTO 5 -- alto\nANCHO 3",
                              {"ALTO", "5", "--", "ANCHO", "3"}},
                      LexCase{"DividerOfHyphens", "------------\nA", {"--", "A"}},
                      LexCase{"HashLine", "# note\nA", {"#", "A"}},
                      LexCase{"LineCommentAtEnd", "A -- no line break", {"A", "--"}},
                      LexCase{"CROnlyLineEndsRunToLF", "A -- x\rB\rC\nD", {"A", "--", "D"}},
                      LexCase{"QuotesInLineCommentHarmless", "-- it's\nA 'b'", {"--", "A", "b"}},
                      LexCase{"Block", "A /* x y\n z */ B", {"A", "*/", "B"}},
                      LexCase{"BlockHidesLineOpeners", "/* REM -- # */ A", {"*/", "A"}},
                      LexCase{"BlockDoesNotNest", "/* /* */ A */", {"*/", "A", "*/"}},
                      LexCase{"QuoteInBlockHidesCloser", "/* it's */ ' */ A", {"*/", "A"}},
                      LexCase{"UnclosedBlockRunsToEnd", "A /* B C", {"A"}},
                      LexCase{"BlockOpenerNeedsNoSpace", "A/*x*/B", {"A", "*/", "B"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lexer, EndIsReportedOnlyWhenATokenIsRequestedAfterTheLast) {
  // The unclosed quote uses up all the input, yet AtEnd stays false while abc is the current
  // token. Only the next request finds nothing and sets it.
  ReaderState state(std::string_view("  'abc"));
  EXPECT_EQ(state.SigToken(), "abc");
  EXPECT_FALSE(state.AtEnd());
  EXPECT_EQ(state.SigToken(), "");
  EXPECT_TRUE(state.AtEnd());
  // Asking again stays at the end.
  EXPECT_EQ(state.SigToken(), "");
  EXPECT_TRUE(state.AtEnd());
}

TEST(Lexer, EmptyQuotedTextIsNotTheEnd) {
  ReaderState state(std::string_view("''"));
  // The returned text is the same "" that the end gives; only AtEnd tells the two apart.
  EXPECT_EQ(state.SigToken(), "");
  EXPECT_FALSE(state.AtEnd());
  state.SigToken();
  EXPECT_TRUE(state.AtEnd());
}

struct Place {
  std::string token;
  int line, column;
  // Lets EXPECT_EQ compare whole vectors of places.
  bool operator==(const Place&) const = default;
};

// GoogleTest finds this by argument type, so it stays in the namespace of Place; a mismatch then
// prints as E@2:3.
void PrintTo(const Place& p, std::ostream* os) {
  *os << p.token << "@" << p.line << ":" << p.column;
}

TEST(Lexer, TokensKnowTheirLineAndColumnWhateverTheLineEnds) {
  ReaderState state(std::string_view("AB 'c d'\r\n  E\rF\n\nG -- x\n/* y\n */ H"));
  std::vector<Place> places;
  for (state.SigToken(); !state.AtEnd(); state.SigToken())
    places.push_back({state.Token(), state.Line(), state.Column()});
  EXPECT_EQ(places, (std::vector<Place>{{"AB", 1, 1},
                                        {"c d", 1, 4},
                                        {"E", 2, 3},
                                        {"F", 3, 1},
                                        {"G", 5, 1},
                                        {"--", 5, 3},
                                        {"*/", 7, 2},
                                        {"H", 7, 5}}));
}

// The file arrives in pieces of any size: a token split across two reads is whole.
TEST(Lexer, TokensSpanningReadBlocksAreWhole) {
  const std::string text = "TITULO 'Ticket de venta' /* c */ ALTO 14.5 -- x\nFIN";
  // Pieces of 1 split every longer token and marker. Pieces of 7 cut the quoted text twice, ALTO
  // into AL and TO, and FIN into F and IN, while 14.5 ends exactly with a piece.
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    std::size_t pos = 0;
    ReaderState state([&](char* buffer, std::size_t max) {
      // Once pos reaches the end this gives 0, which tells the reader that the input is over.
      const std::size_t n = std::min({piece, max, text.size() - pos});
      std::memcpy(buffer, text.data() + pos, n);
      pos += n;
      return n;
    });
    EXPECT_EQ(Tokens(state), (std::vector<std::string>{"TITULO", "Ticket de venta", "*/", "ALTO",
                                                       "14.5", "--", "FIN"}))
        << "pieces of " << piece;
  }
}

TEST(Lexer, ReadErrorEndsReadingWithAnErrorAndANote) {
  std::vector<ReadNote> notes;
  bool first = true;
  ReaderState state(
      [&](char* buffer, std::size_t) -> std::size_t {
        // The block "ALTO 1" ends right after the 1, so the reader must ask for more to know
        // whether the number goes on. That second read throws, and the 1 is never returned as a
        // token.
        if (!first) throw KolvexError("ERROR: No se puede leer el archivo x.def");
        first = false;
        std::memcpy(buffer, "ALTO 1", 6);
        return 6;
      },
      ReadOptions{&notes});
  EXPECT_EQ(state.SigToken(), "ALTO");
  EXPECT_THROW(state.SigToken(), KolvexError);
  // Stops the test here if there is no note, before notes[0] is read.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, ReadNote::ReadError);
  EXPECT_EQ(notes[0].text, "ERROR: No se puede leer el archivo x.def");
}

TEST(Lexer, SkipNotesEveryTokenButCommentMarkers) {
  std::vector<ReadNote> notes;
  ReaderState state(std::string_view("X REM a\n-- b\n# c\n/* d */ 'REM' e\n;"),
                    ReadOptions{&notes});
  // Skip moves on to the next token itself, so the loop has no step of its own; a SigToken there
  // would pass over tokens without a note.
  for (state.SigToken(); !state.AtEnd();) state.Skip();
  std::vector<std::string> noted;
  for (const ReadNote& n : notes) noted.push_back(n.text);
  EXPECT_EQ(noted, (std::vector<std::string>{"X", ";"}));
  EXPECT_EQ(notes[1].line, 5);
}

TEST(Lexer, NotesStopAtTheCapButTheEndingErrorIsKept) {
  std::vector<ReadNote> notes;
  ReadOptions options{&notes};
  options.maxNotes = 2;
  ReaderState state(std::string_view("A B C D"), options);
  // Four tokens are skipped but only A and B are noted, as maxNotes is 2.
  for (state.SigToken(); !state.AtEnd();) state.Skip();
  EXPECT_EQ(notes.size(), 2u);
  // Fail both adds its note, the third and so beyond the cap, and throws its text as a
  // KolvexError.
  EXPECT_THROW(state.Fail(ReadNote::ConversionError, "ERROR: x"), KolvexError);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes.back().kind, ReadNote::ConversionError);
}

}  // namespace
}  // namespace kolvex
