/*
 * Tests the CAMPO statement: its kinds, values, text attributes, place and size, fonts, and what
 * happens to names that are taken or rejected. The Fields fixture puts the fields into one detail
 * band, and the tests then look at the controls of that band, the attribute lists and the notes.
 * Parameterized suites cover kinds, values and text attributes; the single tests after them cover
 * positions, naming and the ends of statements. As with bands, a trailing ALTO shows that the
 * tokens before it were consumed exactly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DefinitionFixture.h"

namespace kolvex::testing {
namespace {

// One band holding the fields of the text.
class Fields : public Definition {
 protected:
  void ReadFields(const std::string& fields) { Read("BANDA LISTA DETALLE\n" + fields); }
  TQRPrintable& Item(int item) { return *Band(0).Controls().at(item); }
};

// skipped lists the words that must be noted as not understood; it is empty when the whole
// statement was used.
struct KindCase {
  const char* name;
  std::string statement;
  ControlKind kind;
  std::vector<std::string> skipped;
};

class FieldKinds : public Fields, public ::testing::WithParamInterface<KindCase> {};

TEST_P(FieldKinds, TokenAfterTheNameGivesTheKind) {
  ReadFields(GetParam().statement);
  ASSERT_EQ(Band(0).Controls().size(), 1u);
  EXPECT_EQ(Item(0).Kind(), GetParam().kind);
  EXPECT_EQ(Item(0).Name(), "X");
  EXPECT_EQ(Noted(ReadNote::SkippedToken), GetParam().skipped);
}

// Only the token right after the name can give a kind. NUMERO there is no kind, so the field is a
// text and the word is skipped; once VALOR has been read, even the valid SISTEMA comes too late
// and is skipped.
INSTANTIATE_TEST_SUITE_P(
    Definition, FieldKinds,
    ::testing::Values(
        KindCase{"Text", "CAMPO X", ControlKind::Label, {}},
        KindCase{"SystemData", "CAMPO X SISTEMA", ControlKind::SysData, {}},
        KindCase{"Constant", "CAMPO X constante", ControlKind::Expr, {}},
        KindCase{"Shape", "CAMPO X FIGURA", ControlKind::Shape, {}},
        KindCase{"Barcode", "CAMPO X BARRAS", ControlKind::BarCode, {}},
        KindCase{"Image", "CAMPO X IMAGEN", ControlKind::Image, {}},
        KindCase{"UnknownWordIsTextAndSkipped", "CAMPO X NUMERO", ControlKind::Label, {"NUMERO"}},
        KindCase{"KindAfterAnAttributeIsNoKind",
                 "CAMPO X VALOR 'a' SISTEMA",
                 ControlKind::Label,
                 {"SISTEMA"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Font holds no value until FUENTE gives one. Parent and owner are different links: the band shows
// the field, the report owns it. A system field without VALOR starts as the time, and a constant
// with an empty expression.
TEST_F(Fields, TextKindsStartWrappingAndInTheBandsFont) {
  ReadFields("CAMPO A CAMPO B SISTEMA CAMPO C CONSTANTE");
  for (int i = 0; i < 3; ++i) {
    auto& field = dynamic_cast<TQRCustomLabel&>(Item(i));
    EXPECT_FALSE(field.AutoSize);
    EXPECT_FALSE(field.AutoStretch);
    EXPECT_TRUE(field.WordWrap);
    EXPECT_EQ(field.Alignment, taLeftJustify);
    EXPECT_FALSE(field.Font.has_value());
    EXPECT_TRUE(field.Atributos.empty());
    EXPECT_EQ(field.Parent(), &Band(0));
    EXPECT_EQ(field.Owner(), &report);
  }
  EXPECT_EQ(Field<TQRSysData>(0, 1).Data, qrsTime);
  EXPECT_EQ(Field<TQRExpr>(0, 2).Expression, "");
}

// check holds the expectations that fit the kind of field its statement creates.
struct ValueCase {
  const char* name;
  std::string statement;
  std::function<void(TQRPrintable&)> check;
};

class FieldValues : public Fields, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(FieldValues, DependOnTheKind) {
  ReadFields(GetParam().statement + " ALTO 3");
  ASSERT_EQ(Band(0).Controls().size(), 1u);
  GetParam().check(Item(0));
  EXPECT_DOUBLE_EQ(Item(0).Size.Height, 3);  // the value took exactly its tokens
}

// These helpers cast to a reference, so a field of the wrong kind throws std::bad_cast and fails
// the test.
std::string CaptionOf(TQRPrintable& f) { return dynamic_cast<TQRLabel&>(f).Caption; }
TQRSysData& SysData(TQRPrintable& f) { return dynamic_cast<TQRSysData&>(f); }
std::string ExpressionOf(TQRPrintable& f) { return dynamic_cast<TQRExpr&>(f).Expression; }

// VALOR depends on the kind. A text takes whatever token comes as its caption, even the datum
// keyword TITREP. System data takes a keyword, quoted or not, as its datum and other text as its
// caption. A constant stores its value as a quoted expression.
INSTANTIATE_TEST_SUITE_P(
    Definition, FieldValues,
    ::testing::Values(
        ValueCase{"TextQuoted", "CAMPO X VALOR 'Mi tienda'",
                  [](TQRPrintable& f) { EXPECT_EQ(CaptionOf(f), "Mi tienda"); }},
        ValueCase{"TextWord", "CAMPO X VALOR tienda",
                  [](TQRPrintable& f) { EXPECT_EQ(CaptionOf(f), "TIENDA"); }},
        ValueCase{"TextDatumKeywordIsText", "CAMPO X VALOR TITREP",
                  [](TQRPrintable& f) { EXPECT_EQ(CaptionOf(f), "TITREP"); }},
        ValueCase{"TextLaterValueOverrides", "CAMPO X VALOR a VALOR b",
                  [](TQRPrintable& f) { EXPECT_EQ(CaptionOf(f), "B"); }},
        ValueCase{"SystemPageNumber", "CAMPO X SISTEMA VALOR NUMPAG",
                  [](TQRPrintable& f) { EXPECT_EQ(SysData(f).Data, qrsPageNumber); }},
        ValueCase{"SystemDatumAndCaption", "CAMPO X SISTEMA VALOR NUMPAG VALOR 'Pagina '",
                  [](TQRPrintable& f) {
                    // The second VALOR is no datum keyword, so it fills Text and leaves the page
                    // number in place.
                    EXPECT_EQ(SysData(f).Data, qrsPageNumber);
                    EXPECT_EQ(SysData(f).Text, "Pagina ");
                  }},
        ValueCase{"SystemQuotedKeywordIsTheDatum", "CAMPO X SISTEMA VALOR 'TOTDET'",
                  [](TQRPrintable& f) {
                    EXPECT_EQ(SysData(f).Data, qrsDetailCount);
                    EXPECT_EQ(SysData(f).Text, "");
                  }},
        ValueCase{"ConstantQuoted", "CAMPO X CONSTANTE VALOR 'Total:'",
                  [](TQRPrintable& f) { EXPECT_EQ(ExpressionOf(f), "'Total:'"); }},
        ValueCase{"ConstantWithApostropheIsDoubled", "CAMPO X CONSTANTE VALOR \"it's\"",
                  [](TQRPrintable& f) {
                    // The expression is a quoted literal, so an apostrophe inside is doubled;
                    // evaluating it must give the original text back.
                    EXPECT_EQ(ExpressionOf(f), "'it''s'");
                    EXPECT_EQ(EvaluateExpression(ExpressionOf(f)), "it's");
                  }},
        ValueCase{"ConstantKeepsFirst253", "CAMPO X CONSTANTE VALOR " + std::string(255, 'K'),
                  [](TQRPrintable& f) {
                    // Of 255 letters 253 are kept; with the two quotes the expression is 255
                    // characters long.
                    EXPECT_EQ(ExpressionOf(f), "'" + std::string(253, 'K') + "'");
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fields, EverySystemDatum) {
  const std::pair<const char*, TQRSysDataType> data[] = {
      {"HORA", qrsTime},         {"FECHA", qrsDate},         {"FECHAHORA", qrsDateTime},
      {"NUMPAG", qrsPageNumber}, {"TITREP", qrsReportTitle}, {"TOTDET", qrsDetailCount},
      {"NUMDET", qrsDetailNo},   {"TOTPAG", qrsPageCount}};
  std::string statements;
  // Each field is first set to FECHA. HORA is what a system field starts with, so without that
  // step its case would pass even if VALOR did nothing.
  for (auto [keyword, type] : data)
    statements +=
        "CAMPO F_" + std::string(keyword) + " SISTEMA VALOR FECHA VALOR " + keyword + "\n";
  ReadFields(statements);
  for (std::size_t i = 0; i < std::size(data); ++i)
    EXPECT_EQ(Field<TQRSysData>(0, static_cast<int>(i)).Data, data[i].second) << data[i].first;
}

// Without attributes wordWrap is true and the other two flags are false, so a case that expects
// wordWrap false shows that PARTIR was read.
struct AttributeCase {
  const char* name;
  std::string attributes;
  bool autoSize, autoStretch, wordWrap;
  TAlignment alignment;
};

class TextAttributes : public Fields, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(TextAttributes, Apply) {
  ReadFields("CAMPO X " + GetParam().attributes);
  auto& field = Field<TQRLabel>(0, 0);
  EXPECT_EQ(field.AutoSize, GetParam().autoSize);
  EXPECT_EQ(field.AutoStretch, GetParam().autoStretch);
  EXPECT_EQ(field.WordWrap, GetParam().wordWrap);
  EXPECT_EQ(field.Alignment, GetParam().alignment);
}

// HORIZONTAL sets AutoSize and VERTICAL sets AutoStretch, and a second EXPANDE adds to the first.
// PALABRAS or PALABRA after PARTIR is optional. A word that EXPANDE or JUSTIFICACION does not know
// is left to be read as the next attribute, but JUSTIFICACION still goes back to left:
// JUSTIFICACION PARTIR gives left alignment and no wrapping.
INSTANTIATE_TEST_SUITE_P(
    Definition, TextAttributes,
    ::testing::Values(
        AttributeCase{"None", "", false, false, true, taLeftJustify},
        AttributeCase{"ExpandVertical", "EXPANDE VERTICAL", false, true, true, taLeftJustify},
        AttributeCase{"ExpandBoth", "EXPANDE VERTICAL HORIZONTAL", true, true, true, taLeftJustify},
        AttributeCase{"ExpandNeitherReadsOn", "EXPANDE PARTIR", false, false, false, taLeftJustify},
        AttributeCase{"TwoExpandsAddUp", "EXPANDE HORIZONTAL JUSTIFICACION CENTRO EXPANDE VERTICAL",
                      true, true, true, taCenter},
        AttributeCase{"NoWrap", "PARTIR", false, false, false, taLeftJustify},
        AttributeCase{"NoWrapWords", "PARTIR PALABRAS JUSTIFICACION DERECHA", false, false, false,
                      taRightJustify},
        AttributeCase{"NoWrapWord", "PARTIR PALABRA EXPANDE HORIZONTAL", true, false, false,
                      taLeftJustify},
        AttributeCase{"AlignLeftAfterRight", "JUSTIFICACION DERECHA JUSTIFICACION IZQUIERDA", false,
                      false, true, taLeftJustify},
        AttributeCase{"AlignUnknownIsLeftAndReadsOn", "JUSTIFICACION DERECHA JUSTIFICACION PARTIR",
                      false, false, false, taLeftJustify}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fields, PlaceAndSizeInTheUnitOfTheTime) {
  report.Units = TQRUnit::Characters;
  // MARGEN gives left and top: 5 * 2.54 = 12.7 and 6 * 25.4 / 6 = 25.4. ANCHO 10 is 25.4 wide and
  // ALTO 3 is 12.7 high. For B, MARGEN stops at ALTO after one number.
  ReadFields("CAMPO A MARGEN 5 6 15 20 ANCHO 10 ALTO 3\nCAMPO B MARGEN 2 ALTO");
  auto& a = Item(0);
  EXPECT_NEAR(a.Size.Left, 12.7, 1e-9);  // characters are 2.54 mm wide
  EXPECT_NEAR(a.Size.Top, 25.4, 1e-9);   // and 25.4 / 6 mm high
  EXPECT_NEAR(a.Size.Width, 25.4, 1e-9);
  EXPECT_NEAR(a.Size.Height, 12.7, 1e-9);
  auto& b = Item(1);
  EXPECT_NEAR(b.Size.Left, 5.08, 1e-9);
  EXPECT_DOUBLE_EQ(b.Size.Top, 0);     // not reached: left as it was
  EXPECT_DOUBLE_EQ(b.Size.Height, 0);  // ALTO without a number
  // B has no ANCHO: its width is the default, which the character unit does not scale.
  EXPECT_DOUBLE_EQ(b.Size.Width, 10 * kMMPerPixel);
  EXPECT_TRUE(notes.empty());  // the third and fourth numbers were consumed
}

TEST_F(Fields, FontAndAttributeList) {
  ReadFields(
      "CAMPO X FUENTE Arial 10 ROJO NEGRITA TIPO numero FORMATO '#,##0.00' FORMATO 'x'\n"
      "CAMPO Y SISTEMA FORMATO 'dd/mm'");
  auto& x = Field<TQRLabel>(0, 0);
  // Red sits in the low byte of a colour, so ROJO is 0x0000FF.
  EXPECT_EQ(x.Font, (TFont{"ARIAL", 10, 0x0000FF, fsBold}));
  // Entries keep the order of the text and a repeated FORMATO is added, not replaced; InfoItem
  // below returns the first one.
  EXPECT_EQ(x.Atributos,
            (std::vector<std::string>{"TIPO=NUMERO", "FORMATO=#,##0.00", "FORMATO=x"}));
  // InfoItem writes into buffers of the caller.
  char name[256] = "", format[256] = "";
  EXPECT_EQ(report.InfoItem(0, 0, name, format), 0);
  EXPECT_STREQ(name, "X");
  EXPECT_STREQ(format, "#,##0.00");
  EXPECT_EQ(Field<TQRSysData>(0, 1).Atributos, std::vector<std::string>{"FORMATO=dd/mm"});
}

TEST_F(Fields, GraphicAttributesAreSkippedOnText) {
  // The reader does not know the operands of graphic attributes on a text, so each of them is
  // noted as a token of its own, seven in all. ALTO 4 after them still reaches the field.
  ReadFields("CAMPO X PLUMA RAYAS 2 ROJO CENTRADO AUTOANCHO 3 ALTO 4");
  EXPECT_DOUBLE_EQ(Item(0).Size.Height, 4);
  EXPECT_EQ(
      Noted(ReadNote::SkippedToken),
      (std::vector<std::string>{"PLUMA", "RAYAS", "2", "ROJO", "CENTRADO", "AUTOANCHO", "3"}));
}

// Item indexes count only the fields created; names are unique in the report.
TEST_F(Fields, TakenNameCreatesNoField) {
  // Bands and fields share one set of names: A is taken by a field of the same band, OTRA by a
  // band and Z by a field of another band.
  Read(
      "BANDA OTRA TITULO CAMPO Z\n"
      "BANDA B DETALLE\n"
      "CAMPO A\nCAMPO A SISTEMA ALTO 9\nCAMPO OTRA\nCAMPO Z\nCAMPO C");
  EXPECT_EQ(messages.messages,
            (std::vector<std::string>{"ERROR: El nombre del campo A esta en uso!",
                                      "ERROR: El nombre del campo OTRA esta en uso!",
                                      "ERROR: El nombre del campo Z esta en uso!"}));
  // C follows A directly, at index 1, because the three refused fields take up no index.
  EXPECT_EQ(report.IndiceItem(1, "A"), 0);
  EXPECT_EQ(report.IndiceItem(1, "C"), 1);
  EXPECT_EQ(report.NumeroItems(1), 2);
  EXPECT_DOUBLE_EQ(Band(1).Height, 9);  // the rejected field's ALTO went to the band
  EXPECT_EQ(Noted(ReadNote::NameInUse), (std::vector<std::string>{"A", "OTRA", "Z"}));
  EXPECT_EQ(notes[0].line, 4);
  EXPECT_EQ(notes[0].column, 7);
}

TEST_F(Fields, FieldNameTheNamingRuleRejectsEndsReading) {
  // A name may not start with a digit. The field is created before it is named and joins its band
  // only afterwards, so the exception leaves it owned by the report, with no name and no parent.
  // CAMPO C is not reached.
  EXPECT_THROW(ReadFields("CAMPO A\nCAMPO '1a' VALOR x\nCAMPO C"), KolvexError);
  EXPECT_EQ(Band(0).Controls().size(), 1u);
  // Owned by the report, in no band.
  std::size_t owned = 0;
  for (const auto& c : report.Components()) {
    if (auto* p = dynamic_cast<TQRPrintable*>(c.get())) {
      ++owned;
      if (p->Name().empty()) {
        EXPECT_EQ(p->Parent(), nullptr);
      }
    }
  }
  // The field A and the unnamed one.
  EXPECT_EQ(owned, 2u);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, ReadNote::NamingError);
  EXPECT_EQ(notes[0].line, 3);
  EXPECT_EQ(notes[0].column, 7);
}

TEST_F(Fields, ValueTakesTheNextFieldKeyword) {
  // VALOR takes the next token whatever it is, here the word CAMPO, so no second field begins and
  // B and SISTEMA are left over as unknown words of A.
  ReadFields("CAMPO A VALOR CAMPO B SISTEMA");
  ASSERT_EQ(Band(0).Controls().size(), 1u);
  EXPECT_EQ(Field<TQRLabel>(0, 0).Caption, "CAMPO");
  EXPECT_EQ(Noted(ReadNote::SkippedToken), (std::vector<std::string>{"B", "SISTEMA"}));
}

TEST_F(Fields, FieldAsLastTokenOfTheFile) {
  // The end of the text gives an unnamed text field that still joins the band, unlike one whose
  // name is rejected.
  ReadFields("CAMPO A CAMPO");
  ASSERT_EQ(Band(0).Controls().size(), 2u);
  EXPECT_EQ(Item(1).Name(), "");
  EXPECT_EQ(Item(1).Kind(), ControlKind::Label);
}

TEST_F(Fields, FieldsGoToTheirOwnBand) {
  // Item looks into band 0 only; the fields of B count from 0 again.
  Read("BANDA A DETALLE CAMPO A1 CAMPO A2 BANDA B RESUMEN CAMPO B1");
  EXPECT_EQ(report.NumeroItems(0), 2);
  EXPECT_EQ(report.NumeroItems(1), 1);
  EXPECT_EQ(Item(1).Name(), "A2");
  EXPECT_EQ(Band(1).Controls()[0]->Parent(), &Band(1));
}

}  // namespace
}  // namespace kolvex::testing
