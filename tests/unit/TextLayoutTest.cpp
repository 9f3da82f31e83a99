/*
 * Checks how text is broken into lines and placed in a field, using metrics of fixed size so that
 * each expected position can be worked out by hand. The line-breaking cases go straight through
 * BreakLines, while the field cases share a fixture that lays a label into a list of page items
 * and keeps the resulting box. Tables of cases cover wrapping, alignment, overlong values and the
 * report of cut ink; single tests cover growth, code pages and deferred values. Field tests set
 * the label, the metrics and the output dot first, then lay the text, then read the items, the box
 * or the cut flag.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "LayoutFixture.h"
#include "engine/TextEncoding.h"
#include "engine/TextLayout.h"
#include "engine/Units.h"

namespace kolvex::testing {
namespace {

// Runs BreakLines and turns its results back into strings. A TextLine holds only a start and a
// length in bytes of the given text, so the pieces are copied out here and compare directly with
// literals. The default limit of 100 lines is far above what the table needs; tests of the limit
// pass their own.
std::vector<std::string> Broken(std::string_view text, double width, bool wrap,
                                std::size_t maxLines = 100) {
  FixedPitchMetrics metrics;
  std::vector<TextLine> lines;
  BreakLines(metrics, PageFont{}, text, LineBreaking{wrap, width, maxLines}, lines);
  std::vector<std::string> out;
  for (const TextLine& line : lines) out.emplace_back(text.substr(line.Begin, line.Length));
  return out;
}

// One row of the breaking table. The name becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct BreakCase {
  const char* name;
  std::string text;
  double width;  // 2 mm a character
  bool wrap;
  std::vector<std::string> lines;
};

class LineBreakingTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreakingTest, BreaksAsExpected) {
  const BreakCase& c = GetParam();
  EXPECT_EQ(Broken(c.text, c.width, c.wrap), c.lines);
}

// A width of 14 holds seven characters, so "aaa bbb ccc" breaks after "aaa bbb", and text exactly
// as wide as the field still fits. Spaces vanish at a break but stay at the start of the text. A
// word wider than the field is never split, even at a width of 1, less than one character. Line
// ends break with or without wrapping, and \r\n counts as one. Text of spaces alone gives one
// empty line, whereas empty text gives no line at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreakingTest,
    ::testing::Values(
        BreakCase{"FitsExactly", "abcd", 8, true, {"abcd"}},
        BreakCase{"AtWordBoundaries", "aaa bbb ccc", 14, true, {"aaa bbb", "ccc"}},
        BreakCase{"SpacesAtABreakAreDropped", "aa    bb", 4, true, {"aa", "bb"}},
        BreakCase{"LeadingSpacesStay", "  aa bb", 8, true, {"  aa", "bb"}},
        BreakCase{"WordWiderThanFieldStaysWhole", "abcdefghij", 8, true, {"abcdefghij"}},
        BreakCase{
            "LongWordTakesALineOfItsOwn", "ab abcdefghij x", 8, true, {"ab", "abcdefghij", "x"}},
        BreakCase{"CharactersOfAWordNeverSplit", "ab", 1, true, {"ab"}},
        BreakCase{"WordsNarrowerThanACharacter", "a b", 1, true, {"a", "b"}},
        BreakCase{"AmountInANarrowField", "1000", 6, true, {"1000"}},
        BreakCase{"AmountWithSeparators", "123.456,78", 12, true, {"123.456,78"}},
        BreakCase{"WordsAfterALongWord",
                  "Total 123.456,78 EUR",
                  12,
                  true,
                  {"Total", "123.456,78", "EUR"}},
        BreakCase{"MultiByteWordWhole",
                  "\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1 \xC3\xB1",
                  4,
                  true,
                  {"\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1", "\xC3\xB1"}},
        BreakCase{"OnlySpacesGiveOneLine", "      ", 2, true, {""}},
        BreakCase{"LineEndsBreakAlways", "a\r\nb\rc\nd", 100, true, {"a", "b", "c", "d"}},
        BreakCase{"EmptyLineBetweenTwoLineEnds", "a\n\nb", 100, true, {"a", "", "b"}},
        BreakCase{"FinalLineEndAddsNoLine", "a\r\n", 100, true, {"a"}},
        BreakCase{"EmptyTextHasNoLine", "", 100, true, {}},
        BreakCase{"WithoutWrapOneLineIsCutByTheClip", "aaa bbb ccc", 4, false, {"aaa bbb ccc"}},
        BreakCase{"WithoutWrapLineEndsStillBreak", "aaa\nbbb", 4, false, {"aaa", "bbb"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A width of 2 holds one character, so each word needs its own line and the limit alone decides
// where the list ends. The second case shows that words wider than the field count against the
// limit in the same way.
TEST(LineBreaking, StopsAtTheLineLimit) {
  EXPECT_EQ(Broken("a b c d e", 2, true, 2), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Broken("xxxx yyyy zzzz wwww", 2, true, 3),
            (std::vector<std::string>{"xxxx", "yyyy", "zzzz"}));
}

// Guards the cost as well as the result: the word is 131070 mm wide in a field of 20, and at most
// two width calls are allowed. Looking for a place to split it by measuring ever shorter pieces
// would fail here.
TEST(LineBreaking, AHugeWordIsOneLineMeasuredOnce) {
  FixedPitchMetrics metrics;
  const std::string word(65535, 'x');
  std::vector<TextLine> lines;
  BreakLines(metrics, PageFont{}, word, LineBreaking{true, 20, 50}, lines);
  // Asserted rather than expected, since the next line reads lines[0].
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Length, word.size());
  EXPECT_LE(metrics.widthCalls, 2);
}

// A text field placed in a band at (10, 20) of a page, 20 mm wide, 10 mm high.
class TextFieldTest : public ::testing::Test {
 protected:
  TextFieldTest() : band(AddBand(report, rbTitle, "B")), label(AddField<TQRLabel>(report, band)) {
    label.Size = TQRSize{0, 0, 20, 10};
  }
  // The box is built from the label's size at each call, so a test may resize the label between
  // calls. The items of the previous call are cleared: the returned reference, and pointers taken
  // from it by Texts, hold good only until the next call.
  const std::vector<PageItem>& Lay(std::string_view text, double maxHeight = 100,
                                   DeferredValue deferred = DeferredValue::None) {
    items.clear();
    laid = layout.Lay(label, TFont{}, text, deferred,
                      PageRect{10, 20, label.Size.Width, label.Size.Height}, maxHeight, items);
    return items;
  }
  // The pointers lead into the given vector, which must outlive them unchanged. An item of another
  // kind makes std::get throw, so this also checks that a label yields nothing but text.
  static std::vector<const TextItem*> Texts(const std::vector<PageItem>& items) {
    std::vector<const TextItem*> out;
    for (const PageItem& item : items) out.push_back(&std::get<TextItem>(item));
    return out;
  }

  // The order of these members matters: band and label are references made from report in the
  // constructor, and layout is built on metrics, so each must come after what it uses.
  TQRep report;
  TQRBand& band;
  TQRLabel& label;
  FixedPitchMetrics metrics;
  TextLayout layout{metrics};
  std::vector<PageItem> items;
  PageRect laid;
};

// Right alignment puts the line at 30 - 6 = 24, centring at 10 + (20 - 6) / 2 = 17. With AutoSize
// the box shrinks to the 6 mm of the text and sits where the aligned line is, so fieldX equals
// lineX.
struct AlignmentCase {
  TAlignment alignment;
  bool autoSize;
  double lineX;  // "abc" is 6 mm wide in a field from 10 to 30
  double fieldX, fieldW;
};

class TextAlignmentTest : public TextFieldTest,
                          public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(TextAlignmentTest, PlacesTheLineAndTheField) {
  const AlignmentCase& c = GetParam();
  label.Alignment = c.alignment;
  label.AutoSize = c.autoSize;
  Lay("abc");
  ASSERT_EQ(items.size(), 1u);
  const TextItem& line = std::get<TextItem>(items[0]);
  EXPECT_DOUBLE_EQ(line.X, c.lineX);
  EXPECT_DOUBLE_EQ(line.Clip.X, c.fieldX);
  EXPECT_DOUBLE_EQ(line.Clip.W, c.fieldW);
  EXPECT_DOUBLE_EQ(line.Baseline, 20 + FixedPitchMetrics::kAscent);
}

INSTANTIATE_TEST_SUITE_P(Alignments, TextAlignmentTest,
                         ::testing::Values(AlignmentCase{taLeftJustify, false, 10, 10, 20},
                                           AlignmentCase{taRightJustify, false, 24, 10, 20},
                                           AlignmentCase{taCenter, false, 17, 10, 20},
                                           AlignmentCase{taLeftJustify, true, 10, 10, 6},
                                           AlignmentCase{taRightJustify, true, 24, 24, 6},
                                           AlignmentCase{taCenter, true, 17, 17, 6}));

TEST_F(TextFieldTest, EveryWrappedLineIsAlignedOnItsOwn) {
  label.Alignment = taRightJustify;
  auto texts = Texts(Lay("aaaa bb"));
  ASSERT_EQ(texts.size(), 1u);  // 14 mm fits in 20
  // Eleven characters need 22 mm, so the text wraps. The lines of 16 and 4 mm each end at the
  // right edge, 30, and therefore start at 14 and 26.
  texts = Texts(Lay("aaaaaaaa bb"));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_DOUBLE_EQ(texts[0]->X, 30 - 16);
  EXPECT_DOUBLE_EQ(texts[1]->X, 30 - 4);
  EXPECT_DOUBLE_EQ(texts[1]->Baseline - texts[0]->Baseline, FixedPitchMetrics::kLineHeight);
}

// Over-long values in narrow, low fields: words stay whole, each line keeps
// the field's alignment and the field's box as its clip, and a line that
// does not fit the field's height is not made (the first one always is).
struct CutCase {
  const char* name;
  std::string text;
  TAlignment alignment;
  double width, height;                               // 2 mm a character, 5 mm a line
  std::vector<std::pair<std::string, double>> lines;  // text and X; the field starts at 10
};

class OverlongTextTest : public TextFieldTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(OverlongTextTest, WordsStayWholeAndLinesStayInTheBox) {
  const CutCase& c = GetParam();
  label.Alignment = c.alignment;
  label.Size.Width = c.width;
  label.Size.Height = c.height;
  std::vector<std::pair<std::string, double>> lines;
  for (const TextItem* t : Texts(Lay(c.text))) {
    lines.emplace_back(t->Text, t->X);
    EXPECT_DOUBLE_EQ(t->Clip.X, 10);
    EXPECT_DOUBLE_EQ(t->Clip.Y, 20);
    EXPECT_DOUBLE_EQ(t->Clip.W, c.width);
    EXPECT_DOUBLE_EQ(t->Clip.H, c.height);
    // The first line is exempt because it is made even in a field lower than a line, such as the 4
    // mm ones in the table.
    if (lines.size() > 1) {  // the whole line box lies in the field
      EXPECT_LE(t->Baseline - FixedPitchMetrics::kAscent + FixedPitchMetrics::kLineHeight,
                20 + c.height + 1e-9);
    }
  }
  EXPECT_EQ(lines, c.lines);
}

// An overlong line keeps its alignment and sticks out of the box, where the clip hides it.
// "123.456,78" is 20 mm wide: in a field from 10 to 22 it starts at 22 - 20 = 2 when
// right-aligned, at 10 + (12 - 20) / 2 = 6 when centred and at 10 when left-aligned. By height, 12
// mm holds two lines of 5 and drops the third, while exactly 10 still holds two.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlongTextTest,
    ::testing::Values(
        CutCase{"QuantityRightAlignedInALowField", "1000", taRightJustify, 6, 4, {{"1000", 8}}},
        CutCase{"AmountRightAligned", "123.456,78", taRightJustify, 12, 4, {{"123.456,78", 2}}},
        CutCase{"AmountCentred", "123.456,78", taCenter, 12, 4, {{"123.456,78", 6}}},
        CutCase{"AmountLeft", "123.456,78", taLeftJustify, 12, 4, {{"123.456,78", 10}}},
        CutCase{"WordsWrapAndALongWordKeepsItsLine",
                "Total 123.456,78 EUR",
                taRightJustify,
                12,
                15,
                {{"Total", 12}, {"123.456,78", 2}, {"EUR", 16}}},
        CutCase{"OnlyTheLinesThatFitTheHeight",
                "aaa bbb ccc",
                taLeftJustify,
                6,
                12,
                {{"aaa", 10}, {"bbb", 10}}},
        CutCase{
            "FieldLowerThanALineShowsOnlyItsFirst", "1 1000", taRightJustify, 6, 4, {{"1", 14}}},
        CutCase{"ExactHeightHoldsBothLines",
                "1 1000",
                taRightJustify,
                6,
                10,
                {{"1", 14}, {"1000", 8}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A value is told as cut when the ink of its glyphs passes the field's box
// by more than one dot of the output, whatever the font's box and the
// advances say: "Pan" loses nothing below its baseline, an amount nothing
// of its side bearings.
struct InkCutCase {
  const char* name;
  std::string text;
  TAlignment alignment;
  double width, height;  // advances of 2 mm, ink 0.2 mm in from each side
  double dot;
  bool cut;
  double accentTop = FixedPitchMetrics::kAscent;  // how high the face's accents reach
};

constexpr double kFine = kFineDotMM;
// About 0.125 mm, coarse enough to forgive an overrun that the fine dot reports.
constexpr double kThermalHead = kMMPerInch / 203;

class InkCutTest : public TextFieldTest, public ::testing::WithParamInterface<InkCutCase> {};

// The dot and the accent height are set before the text is laid, because the verdict read
// afterwards depends on both.
TEST_P(InkCutTest, CutExactlyWhenInkPassesTheFieldByMoreThanADot) {
  const InkCutCase& c = GetParam();
  label.Alignment = c.alignment;
  label.Size.Width = c.width;
  label.Size.Height = c.height;
  layout.SetOutputDot(c.dot);
  metrics.accentTop = c.accentTop;
  Lay(c.text);
  EXPECT_EQ(layout.Cut(), c.cut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InkCutTest,
    ::testing::Values(
        InkCutCase{"NoDescenderInAFieldLowerThanTheFont", "Pan", taLeftJustify, 20, 4.5, kFine,
                   false},
        InkCutCase{"DescendersBelowTheField", "gjpqy", taLeftJustify, 20, 4.5, kFine, true},
        InkCutCase{"DescendersWithinADot", "gjpqy", taLeftJustify, 20, 4.98, kFine, false},
        InkCutCase{"DescendersPastADot", "gjpqy", taLeftJustify, 20, 4.9, kFine, true},
        InkCutCase{"DescendersWithinAThermalDot", "gjpqy", taLeftJustify, 20, 4.9, kThermalHead,
                   false},
        InkCutCase{"AccentsUpToTheAscent", "\xC3\x81\xC3\x89", taLeftJustify, 20, 4, kFine, false},
        InkCutCase{"AccentsAboveTheAscentPassTheTop", "\xC3\x81\xC3\x89", taLeftJustify, 20, 10,
                   kFine, true, FixedPitchMetrics::kAccentTop},
        InkCutCase{"AccentsWithinAThermalDot", "\xC3\x81", taLeftJustify, 20, 10, 0.6, false,
                   FixedPitchMetrics::kAccentTop},
        InkCutCase{"OnlySpacesInkNothing", "   ", taLeftJustify, 20, 1, kFine, false},
        InkCutCase{"AdvancePastTheEdgeInkWithin", "abc", taLeftJustify, 5.8, 10, kFine, false},
        InkCutCase{"InkPastTheRightEdge", "abc", taLeftJustify, 5.7, 10, kFine, true},
        InkCutCase{"RightAlignedInkWithin", "abc", taRightJustify, 5.8, 10, kFine, false},
        InkCutCase{"RightAlignedInkPastTheLeftEdge", "abc", taRightJustify, 5.7, 10, kFine, true},
        InkCutCase{"CentredInkWithin", "abc", taCenter, 5.7, 10, kFine, false},
        InkCutCase{"CentredInkPastBothEdges", "abc", taCenter, 5.4, 10, kFine, true},
        InkCutCase{"OverhangPastTheRightEdgeOfAnAdvanceThatFits", "abf", taRightJustify, 20, 10,
                   kFine, true},
        InkCutCase{"OverhangInsideTheField", "abf", taLeftJustify, 20, 10, kFine, false},
        InkCutCase{"GlyphReachingLeftOfTheField", "jab", taLeftJustify, 20, 10, kFine, true},
        InkCutCase{"GlyphReachingLeftInsideTheField", "jab", taRightJustify, 20, 10, kFine, false},
        InkCutCase{"ALineNotMadeIsCut", "Pan\nPan", taLeftJustify, 20, 9.5, kFine, true},
        InkCutCase{"BothLinesFit", "Pan\nPan", taLeftJustify, 20, 10, kFine, false},
        InkCutCase{"SecondLineDescendersBelow", "Pan\ngjpqy", taLeftJustify, 20, 9.9, kFine, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The font's box, its face's reach and the advances are the cheap test.
TEST_F(TextFieldTest, InkIsMeasuredOnlyForALineThatMayBeCut) {
  metrics.overhangs = false;  // a face whose glyphs stay in their cells
  Lay("Pan gjpqy");           // 18 mm in a field of 20 x 10
  EXPECT_FALSE(layout.Cut());
  EXPECT_EQ(metrics.inkCalls, 0);
  label.Size.Height = 4.5;
  Lay("Pan");
  EXPECT_FALSE(layout.Cut());
  EXPECT_EQ(metrics.inkCalls, 1);
  label.Size.Height = 10;
  metrics.accentTop = FixedPitchMetrics::kAccentTop;  // one whose accents pass it
  Lay("Pan");
  EXPECT_FALSE(layout.Cut());
  EXPECT_EQ(metrics.inkCalls, 2);
}

// Seventeen characters make 34 mm, which would wrap in the label's own 20.
TEST_F(TextFieldTest, AutoSizeWidensToTheTextInsteadOfWrapping) {
  label.AutoSize = true;
  auto texts = Texts(Lay("aaaaaaaa bbbbbbbb"));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_DOUBLE_EQ(laid.W, 34);
}

TEST_F(TextFieldTest, WithoutStretchOnlyTheLinesInTheFieldAreMade) {
  // 10 mm high: two 5 mm lines of the five that wrap.
  auto texts = Texts(Lay("aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee"));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_DOUBLE_EQ(laid.H, 10);
  for (const TextItem* t : texts) EXPECT_DOUBLE_EQ(t->Clip.H, 10);
}

// Each word fills the 20 mm width, giving five lines and a height of 25. The clip must grow with
// the box, or the lines past the original 10 mm would be hidden.
TEST_F(TextFieldTest, AutoStretchGrowsTheFieldForEveryLine) {
  label.AutoStretch = true;
  auto texts = Texts(Lay("aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee"));
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_DOUBLE_EQ(laid.H, 25);
  EXPECT_DOUBLE_EQ(texts[4]->Baseline, 20 + 4 + 4 * 5);
  EXPECT_DOUBLE_EQ(texts[4]->Clip.H, 25);
}

// Two words of seven letters and their space need 30 mm, so each line takes one word and the text
// would run to thousands of lines. A depth of 297 holds 59 lines of 5 mm, or 295, which lies
// within the bounds checked below.
TEST_F(TextFieldTest, AutoStretchStopsAtTheDeepestTheBandCanGo) {
  label.AutoStretch = true;
  std::string huge;
  for (int i = 0; i < 65535 / 8; ++i) huge += "abcdefg ";
  huge.resize(65535, 'z');
  auto texts = Texts(Lay(huge, 297));
  EXPECT_LE(texts.size(), 60u);
  EXPECT_GE(laid.H, 297 - 5);
  EXPECT_LE(laid.H, 297);
  // No line is made that the band's end would cut.
  EXPECT_LE(texts.back()->Baseline - FixedPitchMetrics::kAscent + FixedPitchMetrics::kLineHeight,
            20 + 297);
}

// Even a field without height yields a line, by the rule that the first one is made regardless of
// room.
TEST_F(TextFieldTest, ShortFieldStillShowsItsFirstLine) {
  label.Size.Height = 0;
  EXPECT_EQ(Texts(Lay("abc")).size(), 1u);
}

TEST_F(TextFieldTest, TextIsConvertedFromTheCodePage) {
  const int previous = SelectCodePage(1252);
  // The literal is split after \xF1 because the following "a" would otherwise be read as another
  // hex digit.
  auto texts =
      Texts(Lay("Espa\xF1"
                "a \x80"));
  // Restored before the assertion, which leaves the test on failure and would let the code page
  // carry over into later tests.
  SelectCodePage(previous);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Text,
            "Espa\xC3\xB1"
            "a \xE2\x82\xAC");
}

// At 42 mm the text would wrap in this field if it were ordinary; a deferred one stays whole. The
// item carries its alignment along with the kind of value still to be filled in.
TEST_F(TextFieldTest, DeferredTotalIsOneLineThatKeepsItsAlignment) {
  label.Alignment = taRightJustify;
  auto texts = Texts(Lay("Lineas: y otras cosas", 100, DeferredValue::DetailCount));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Deferred, DeferredValue::DetailCount);
  EXPECT_EQ(texts[0]->Align, taRightJustify);
  EXPECT_EQ(texts[0]->Text, "Lineas: y otras cosas");
}

// Empty text normally gives no line, but here an item is needed to mark where the deferred value
// goes.
TEST_F(TextFieldTest, EmptyPrefixOfADeferredTotalStillMakesItsLine) {
  auto texts = Texts(Lay("", 100, DeferredValue::DetailCount));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Text, "");
}

}  // namespace
}  // namespace kolvex::testing
