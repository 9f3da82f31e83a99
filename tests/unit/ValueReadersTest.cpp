/*
 * Checks the small readers that turn the tokens after a statement's keyword into numbers, text,
 * fonts, colours, margins, units and paper sizes. Most tests build a ReaderState on a short input,
 * call one reader, then compare both the value and the first token left over, because the next
 * reader starts from that token. A token of the wrong kind mostly yields a default and stays
 * current, whereas one that looks like a number but cannot be converted ends the reading with a
 * KolvexError and a note of its position.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/KolvexError.h"
#include "parser/ValueReaders.h"

namespace kolvex {
namespace {

// The reader is called with the statement's keyword current, as the statements do.
class AtKeyword {
 public:
  // The added KEY stands for the statement's keyword, and one SigToken makes it current. Readers
  // such as LeaNumero and LeaTexto step past it themselves, so a test that calls EsNumero on the
  // state has to advance once more first.
  explicit AtKeyword(const std::string& values) : text_("KEY " + values), state_(text_) {
    state_.SigToken();
  }
  ReaderState& state() { return state_; }
  // The first token the reader left unused ("<end>" at the end).
  std::string Rest() const { return state_.AtEnd() ? "<end>" : state_.Token(); }

 private:
  // Must stay declared before state_: members are initialised in declaration order, and state_ is
  // built from this string.
  std::string text_;
  ReaderState state_;
};

TEST(EsNumero, DigitsAndFullStopsOnly) {
  // Only the characters are tested, not whether the text converts. That is why a lone full stop,
  // 1.2.3 and the empty string pass here, although LeaNumero later raises an error for such
  // tokens.
  for (const char* yes : {"0", "10", "10.5", ".", "1.2.3", ""}) EXPECT_TRUE(EsNumero(yes)) << yes;
  for (const char* no : {"-1", "1e5", "1,5", "A4", " 1", "+1"}) EXPECT_FALSE(EsNumero(no)) << no;
}

TEST(EsNumero, EndTokenIsNoNumberButEmptyQuotedTextIs) {
  AtKeyword end("");
  // Steps from KEY to the end of the input. The empty string passes the text overload, so the
  // overload for the state has to tell the end apart from a quoted empty token.
  end.state().SigToken();
  EXPECT_FALSE(EsNumero(end.state()));
  AtKeyword quoted("''");
  quoted.state().SigToken();
  EXPECT_TRUE(EsNumero(quoted.state()));
}

struct NumberCase {
  std::string input;
  double value;
  std::string rest;
};

class LeaNumeroCases : public ::testing::TestWithParam<NumberCase> {};

// A number is consumed; anything else gives 0 and stays current. With "- 5" the reader stops at
// the minus sign, so the result is 0 and the 5 is not reached: a sign is not part of a number
// here.
TEST_P(LeaNumeroCases, ReadsOrLeavesTheToken) {
  AtKeyword k(GetParam().input);
  EXPECT_DOUBLE_EQ(LeaNumero(k.state()), GetParam().value);
  EXPECT_EQ(k.Rest(), GetParam().rest);
}

INSTANTIATE_TEST_SUITE_P(
    ValueReaders, LeaNumeroCases,
    ::testing::Values(NumberCase{"14 X", 14, "X"}, NumberCase{"0.5 X", 0.5, "X"},
                      NumberCase{"5. X", 5, "X"}, NumberCase{".25 X", 0.25, "X"},
                      NumberCase{"'7' X", 7, "X"},  // a token is its text
                      NumberCase{"- 5", 0, "-"}, NumberCase{"ANCHO 5", 0, "ANCHO"},
                      NumberCase{"", 0, "<end>"}));

struct EnteroCase {
  std::string input;
  int32_t value;
  std::string rest;
};

class LeaEnteroCases : public ::testing::TestWithParam<EnteroCase> {};

// The default is 7, which is also the value of the case 007. The rest tells the two apart: X shows
// that the token was read, while ROJO still being current shows that the default was used.
TEST_P(LeaEnteroCases, ReadsOrGivesTheDefault) {
  AtKeyword k(GetParam().input);
  EXPECT_EQ(LeaEntero(k.state(), 7), GetParam().value);
  EXPECT_EQ(k.Rest(), GetParam().rest);
}

// 2147483647 is the largest int32_t and must still be read; one more is a conversion error,
// covered by the ConversionErrors cases.
INSTANTIATE_TEST_SUITE_P(ValueReaders, LeaEnteroCases,
                         ::testing::Values(EnteroCase{"2 X", 2, "X"}, EnteroCase{"007 X", 7, "X"},
                                           EnteroCase{"0", 0, "<end>"},
                                           EnteroCase{"2147483647", 2147483647, "<end>"},
                                           EnteroCase{"ROJO 3", 7, "ROJO"},
                                           EnteroCase{"", 7, "<end>"}));

// One failing input for one reader. The function wrapper lets readers with different signatures
// and results share a single test body.
struct ErrorCase {
  const char* name;
  std::function<void(ReaderState&)> read;
  std::string input;
  std::string message;
  int column;  // of the offending token, on the second line
};

class ConversionErrors : public ::testing::TestWithParam<ErrorCase> {};

// The reader has to do two things on failure: throw with the message, and leave one note with the
// same message and the token's position. The note must be there although the call did not return
// normally.
TEST_P(ConversionErrors, EndReadingNamingTheToken) {
  std::vector<ReadNote> notes;
  std::string text = "KEY\n  " + GetParam().input;
  ReaderState state(text, ReadOptions{&notes});
  state.SigToken();
  try {
    GetParam().read(state);
    FAIL() << "no error";
  } catch (const KolvexError& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, ReadNote::ConversionError);
  EXPECT_EQ(notes[0].text, GetParam().message);
  EXPECT_EQ(notes[0].line, 2);
  EXPECT_EQ(notes[0].column, GetParam().column);
}

auto Numero = [](ReaderState& s) { LeaNumero(s); };
// The default of 1 must not hide the error: it applies when the token is no number, not when
// digits and full stops fail to convert, as with 2.5.
auto Entero = [](ReaderState& s) { LeaEntero(s, 1); };
auto Margenes = [](ReaderState& s) {
  // Only gives the reader somewhere to write; these cases look at the error alone.
  std::array<double, 4> slots{};
  LeaMargenes(s, slots);
};

INSTANTIATE_TEST_SUITE_P(
    ValueReaders, ConversionErrors,
    ::testing::Values(
        ErrorCase{"TwoFullStops", Numero, "1.2.3", "ERROR: '1.2.3' no es un numero valido", 3},
        ErrorCase{"LoneFullStop", Numero, ".", "ERROR: '.' no es un numero valido", 3},
        ErrorCase{"EmptyQuotedText", Numero, "''", "ERROR: '' no es un numero valido", 3},
        ErrorCase{"FractionForWholeNumber", Entero, "2.5",
                  "ERROR: '2.5' no es un numero entero valido", 3},
        ErrorCase{"WholeNumberOutOfRange", Entero, "2147483648",
                  "ERROR: '2147483648' no es un numero entero valido", 3},
        ErrorCase{"FontSize", [](ReaderState& s) { LeaFuente(s); }, "ARIAL 9.5",
                  "ERROR: '9.5' no es un numero entero valido", 9},
        ErrorCase{"SecondMargin", Margenes, "1 2..", "ERROR: '2..' no es un numero valido", 5},
        ErrorCase{"PaperLength", [](ReaderState& s) { LeaPapel(s); }, "80 .",
                  "ERROR: '.' no es un numero valido", 6}),
    [](const auto& info) { return std::string(info.param.name); });

// Unquoted words arrive in upper case and quoted text keeps its case. Keywords and symbols are
// accepted as text too. For "-- comment" the text is just the two dashes, and the words after them
// are skipped before X becomes current.
TEST(LeaTexto, TakesAnyTokenAndAlwaysReadsOn) {
  for (auto [input, text, rest] : {std::tuple<std::string, std::string, std::string>{
                                       "'Ticket de venta' X", "Ticket de venta", "X"},
                                   {"ticket X", "TICKET", "X"},
                                   {"= X", "=", "X"},
                                   {"-- comment\nX", "--", "X"},
                                   {"BANDA X", "BANDA", "X"},
                                   {"", "", "<end>"}}) {
    AtKeyword k(input);
    EXPECT_EQ(LeaTexto(k.state()), text) << input;
    EXPECT_EQ(k.Rest(), rest) << input;
  }
}

struct FontCase {
  const char* name;
  std::string input;
  TFont font;
  std::string rest;
};

class LeaFuenteCases : public ::testing::TestWithParam<FontCase> {};

// Name, size, colour and styles are tried once each, in that order. For "ARIAL ROJO 10", ROJO is
// no number, so the size stays 8; it is then taken as the colour; 10 is no style, so it is left
// for the caller.
TEST_P(LeaFuenteCases, FixedOrderEachPartOptional) {
  AtKeyword k(GetParam().input);
  EXPECT_EQ(LeaFuente(k.state()), GetParam().font);
  EXPECT_EQ(k.Rest(), GetParam().rest);
}

// Parts that are missing keep their defaults: size 8, black, no style. Styles are bits joined by
// OR, so their order does not matter and a repeated one changes nothing. A name of 40 characters
// is cut to 31.
INSTANTIATE_TEST_SUITE_P(
    ValueReaders, LeaFuenteCases,
    ::testing::Values(
        FontCase{"Complete",
                 "'Courier New' 9 ROJO NEGRITA ITALICA X",
                 {"Courier New", 9, 0x0000FF, fsBold | fsItalic},
                 "X"},
        FontCase{"OnlyName", "arial X", {"ARIAL", 8, clBlack, 0}, "X"},
        FontCase{"ColourBeforeSizeLeavesTheSize", "ARIAL ROJO 10", {"ARIAL", 8, 0x0000FF, 0}, "10"},
        FontCase{
            "StyleBeforeColourEndsIt", "ARIAL NEGRITA ROJO", {"ARIAL", 8, clBlack, fsBold}, "ROJO"},
        FontCase{"StyleTwiceIsOnce",
                 "ARIAL 10 NEGRITA NEGRITA",
                 {"ARIAL", 10, clBlack, fsBold},
                 "<end>"},
        FontCase{"AllStylesAnyOrder",
                 "A MARCADO SUBRAYADO ITALICA NEGRITA",
                 {"A", 8, clBlack, fsBold | fsItalic | fsUnderline | fsStrikeOut},
                 "<end>"},
        FontCase{"SizeThenStyle", "A 12 SUBRAYADO X", {"A", 12, clBlack, fsUnderline}, "X"},
        FontCase{"NameIsAnyToken", "10 12", {"10", 12, clBlack, 0}, "<end>"},
        FontCase{"NameCutToFaceNameLength",
                 "'" + std::string(40, 'n') + "'",
                 {std::string(31, 'n'), 8, clBlack, 0},
                 "<end>"},
        FontCase{"AtEnd", "", {"", 8, clBlack, 0}, "<end>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LeaColor, EveryKeywordAsBlueGreenRed) {
  // Red sits in the lowest byte, so ROJO is 0x0000FF and AZUL is 0xFF0000, the reverse of the
  // usual web notation.
  const std::pair<const char*, TColor> colours[] = {
      {"NEGRO", 0x000000}, {"VERDE", 0x008000},  {"ROJO", 0x0000FF},
      {"AZUL", 0xFF0000},  {"BLANCO", 0xFFFFFF}, {"AMARILLO", 0x00FFFF},
      {"GRIS", 0x808080},  {"MARRON", 0x000080}, {"PURPURA", 0x800080}};
  for (auto [keyword, colour] : colours) {
    ReaderState state(std::string(keyword) + " X");
    // No KEY here: LeaColor looks at the current token without stepping forward first, so the
    // colour itself must be current.
    state.SigToken();
    EXPECT_EQ(LeaColor(state), colour) << keyword;
    EXPECT_EQ(state.Token(), "X") << keyword;
  }
  ReaderState unknown(std::string_view("NARANJA X"));
  unknown.SigToken();
  // Black is also what NEGRO gives, so the value alone does not show a failed match. The token
  // staying current does.
  EXPECT_EQ(LeaColor(unknown), clBlack);
  EXPECT_EQ(unknown.Token(), "NARANJA");
  // Quoted text is not changed to upper case, and the comparison is exact, so 'rojo' is no colour.
  ReaderState quotedLower(std::string_view("'rojo'"));
  quotedLower.SigToken();
  EXPECT_EQ(LeaColor(quotedLower), clBlack);
}

struct MarginCase {
  std::string input;
  std::array<double, 4> slots;
  int filled;
  std::string rest;
};

class LeaMargenesCases : public ::testing::TestWithParam<MarginCase> {};

TEST_P(LeaMargenesCases, FillsOnlyTheSlotsReached) {
  AtKeyword k(GetParam().input);
  // The -1 marks slots the reader did not touch. In the case "3 5 ANCHO" two slots are filled and
  // the last two must still hold -1, so a caller can set its own defaults beforehand.
  std::array<double, 4> slots{-1, -1, -1, -1};
  // The result is the number of slots filled. Reading stops after four numbers or at the first
  // token that is not one, and a comma counts as such: "3, 5" fills a single slot.
  EXPECT_EQ(LeaMargenes(k.state(), slots), GetParam().filled);
  EXPECT_EQ(slots, GetParam().slots);
  EXPECT_EQ(k.Rest(), GetParam().rest);
}

INSTANTIATE_TEST_SUITE_P(ValueReaders, LeaMargenesCases,
                         ::testing::Values(MarginCase{"10 15 10 20 X", {10, 15, 10, 20}, 4, "X"},
                                           MarginCase{"1 2 3 4 5", {1, 2, 3, 4}, 4, "5"},
                                           MarginCase{"3 5 ANCHO", {3, 5, -1, -1}, 2, "ANCHO"},
                                           MarginCase{"3, 5", {3, -1, -1, -1}, 1, ","},
                                           MarginCase{
                                               "MEDIDA MILIMETROS", {-1, -1, -1, -1}, 0, "MEDIDA"},
                                           MarginCase{"", {-1, -1, -1, -1}, 0, "<end>"}));

// A word that names no unit gives Inches and is consumed all the same, unlike an unknown colour.
// The quoted 'milimetros' keeps its lower case, so it does not match and falls back as well.
TEST(LeaMedida, EveryKeywordAndTheTokenAfterIsAlwaysConsumed) {
  const std::pair<const char*, TQRUnit> units[] = {
      {"MILIMETROS", TQRUnit::MM},      {"pulgadas", TQRUnit::Inches},
      {"PUNTOS", TQRUnit::Pixels},      {"CARACTERES", TQRUnit::Characters},
      {"ESTANDAR", TQRUnit::Native},    {"METROS", TQRUnit::Inches},
      {"'milimetros'", TQRUnit::Inches}};
  for (auto [word, unit] : units) {
    AtKeyword k(std::string(word) + " X");
    EXPECT_EQ(LeaMedida(k.state()), unit) << word;
    EXPECT_EQ(k.Rest(), "X") << word;
  }
}

// The text is compared as it stands, with no reader to change its case, so "a4" is Custom here
// although the unquoted token a4 works in LeaPapel. Numbers and the empty string also end up as
// Custom.
TEST(CodigoPapel, EveryKeywordElseCustom) {
  const std::pair<const char*, TQRPaperSize> papers[] = {{"DEFAULT", TQRPaperSize::Default},
                                                         {"CARTA", TQRPaperSize::Letter},
                                                         {"TABLOIDE", TQRPaperSize::Tabloid},
                                                         {"LEGAL", TQRPaperSize::Legal},
                                                         {"EJECUTIVO", TQRPaperSize::Executive},
                                                         {"A3", TQRPaperSize::A3},
                                                         {"A4", TQRPaperSize::A4},
                                                         {"A5", TQRPaperSize::A5},
                                                         {"B4", TQRPaperSize::B4},
                                                         {"B5", TQRPaperSize::B5},
                                                         {"FOLIO", TQRPaperSize::Folio},
                                                         {"a4", TQRPaperSize::Custom},
                                                         {"A6", TQRPaperSize::Custom},
                                                         {"210", TQRPaperSize::Custom},
                                                         {"", TQRPaperSize::Custom}};
  for (auto [token, size] : papers) EXPECT_EQ(CodigoPapel(token), size) << token;
}

struct PaperCase {
  std::string input;
  TQRPaperSize size;
  // An empty optional means that the measure was not given, which a caller could not tell from a
  // plain 0.
  std::optional<double> width, length;
  std::string rest;
};

class LeaPapelCases : public ::testing::TestWithParam<PaperCase> {};

// Any first token is used up. ROLLO is neither a paper name nor a number, so the size is Custom
// with no measures, and the 80 after it is left unread.
TEST_P(LeaPapelCases, KeywordOrOneOrTwoNumbers) {
  AtKeyword k(GetParam().input);
  const Papel paper = LeaPapel(k.state());
  EXPECT_EQ(paper.Size, GetParam().size);
  EXPECT_EQ(paper.Width, GetParam().width);
  EXPECT_EQ(paper.Length, GetParam().length);
  EXPECT_EQ(k.Rest(), GetParam().rest);
}

INSTANTIATE_TEST_SUITE_P(
    ValueReaders, LeaPapelCases,
    ::testing::Values(PaperCase{"210 297 X", TQRPaperSize::Custom, 210, 297, "X"},
                      PaperCase{"80 X", TQRPaperSize::Custom, 80, std::nullopt, "X"},
                      PaperCase{"a4 X", TQRPaperSize::A4, std::nullopt, std::nullopt, "X"},
                      PaperCase{"'A4' X", TQRPaperSize::A4, std::nullopt, std::nullopt, "X"},
                      PaperCase{"'a4' X", TQRPaperSize::Custom, std::nullopt, std::nullopt, "X"},
                      // A keyword is never followed by numbers.
                      PaperCase{"A4 210 297", TQRPaperSize::A4, std::nullopt, std::nullopt, "210"},
                      PaperCase{"ROLLO 80", TQRPaperSize::Custom, std::nullopt, std::nullopt, "80"},
                      PaperCase{"DEFAULT", TQRPaperSize::Default, std::nullopt, std::nullopt,
                                "<end>"}));

}  // namespace
}  // namespace kolvex
