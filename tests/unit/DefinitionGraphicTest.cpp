/*
 * Checks how the attributes of shape, barcode and image fields are read from a definition.
 * ReadFields puts one detail band in front of the given fields and reads the whole text through
 * the fixture; the tests then look at the resulting controls and at the notes. The notes matter as
 * much as the values: they show whether a word was used, consumed without effect or skipped. Most
 * texts end a field with ALTO, whose value proves that reading picked up again at the right token.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DefinitionFixture.h"

namespace kolvex::testing {
namespace {

// The item index counts the fields of the band in reading order, whatever their kind, so a barcode
// written after a shape is Barcode(1). Asking for a field as the wrong kind throws in Field.
class Graphics : public Definition {
 protected:
  void ReadFields(const std::string& fields) { Read("BANDA LISTA DETALLE\n" + fields); }
  TQRShape& Shape(int item = 0) { return Field<TQRShape>(0, item); }
  TBarCode& Barcode(int item = 0) { return Field<TBarCode>(0, item); }
  TQRImage& Image(int item = 0) { return Field<TQRImage>(0, item); }
};

TEST_F(Graphics, DefaultsOfEachKind) {
  ReadFields("CAMPO S FIGURA CAMPO C BARRAS CAMPO I IMAGEN");
  EXPECT_EQ(Shape(0).Shape, qrsRectangle);
  EXPECT_EQ(Shape(0).Pen, (TPen{psSolid, 1, clBlack}));
  EXPECT_EQ(Shape(0).BrushColor, clWhite);
  // Sizes are held in millimetres, while this default is 65 pixels.
  EXPECT_DOUBLE_EQ(Shape(0).Size.Width, 65 * kMMPerPixel);
  EXPECT_EQ(Barcode(1).BarType, btCode39);
  EXPECT_FALSE(Barcode(1).AutoWidth);
  EXPECT_EQ(Barcode(1).CharWidth, 7);
  EXPECT_FALSE(Image(2).Center || Image(2).Stretch || Image(2).AutoSize);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Band(0).Controls()[i]->Parent(), &Band(0));
}

TEST_F(Graphics, EveryShapeKind) {
  const std::pair<const char*, TQRShapeType> shapes[] = {
      {"RECTANGULO", qrsRectangle},      {"CIRCULO", qrsCircle},
      {"LINEAVER", qrsVertLine},         {"LINEAHOR", qrsHorLine},
      {"HORIZONTALES", qrsTopAndBottom}, {"VERTICALES", qrsRightAndLeft}};
  std::string statements;
  // TIPO CIRCULO comes first so that the keyword has to change something. RECTANGULO is the
  // default and would otherwise pass even if it were ignored. For CIRCULO itself, the check for
  // empty notes shows that the word was recognised.
  for (auto [keyword, shape] : shapes)
    statements += "CAMPO S_" + std::string(keyword) + " FIGURA TIPO CIRCULO TIPO " + keyword + "\n";
  ReadFields(statements);
  for (std::size_t i = 0; i < std::size(shapes); ++i)
    EXPECT_EQ(Shape(static_cast<int>(i)).Shape, shapes[i].second) << shapes[i].first;
  EXPECT_TRUE(notes.empty());
}

TEST_F(Graphics, EveryBarcodeKind) {
  const std::pair<const char*, TBarType> types[] = {
      {"CODIGO39", btCode39}, {"CODIGO39C", btCode39wCheck}, {"EAN13", btEAN13},
      {"EAN8", btEAN8},       {"CODIGO128", btCode128},      {"ITF", btITF},
      {"ITFC", btITFwCheck},  {"POSTNET", btPostnet},        {"UPCA", btUPCA}};
  std::string statements;
  // EAN8 is set first because CODIGO39 is the default and would pass unread.
  for (auto [keyword, type] : types)
    statements += "CAMPO C_" + std::string(keyword) + " BARRAS TIPO EAN8 TIPO " + keyword + "\n";
  ReadFields(statements);
  for (std::size_t i = 0; i < std::size(types); ++i)
    EXPECT_EQ(Barcode(static_cast<int>(i)).BarType, types[i].second) << types[i].first;
}

// TIPO consumes exactly one token, recognised or not.
// The word is still taken, as before, but no longer in silence.
TEST_F(Graphics, UnknownKindIsConsumedLeavesTheKindAndIsNoted) {
  ReadFields(
      "CAMPO S FIGURA TIPO CIRCULO TIPO ESTRELLA ALTO 2\n"
      "CAMPO C BARRAS TIPO EAN13 TIPO PDF417 ALTO 3\n"
      "CAMPO I IMAGEN TIPO EAN13 ALTO 4");
  EXPECT_EQ(Shape(0).Shape, qrsCircle);
  EXPECT_DOUBLE_EQ(Shape(0).Size.Height, 2);
  EXPECT_EQ(Barcode(1).BarType, btEAN13);
  EXPECT_DOUBLE_EQ(Barcode(1).Size.Height, 3);
  EXPECT_DOUBLE_EQ(Image(2).Size.Height, 4);
  // The note names the kind in force, here the one set by the first TIPO, not the default of the
  // field.
  EXPECT_EQ(Noted(ReadNote::UnknownWord), (std::vector<std::string>{"TIPO ESTRELLA, se usa CIRCULO",
                                                                    "TIPO PDF417, se usa EAN13"}));
  // An image has no kind to set, so TIPO and its word are skipped together and noted as one text.
  EXPECT_EQ(Noted(ReadNote::SkippedToken), std::vector<std::string>{"TIPO EAN13"});
}

// The description is what follows PLUMA; skipped lists the tokens that the pen leaves unused and
// the reader then notes.
struct PenCase {
  const char* name;
  std::string description;
  TPen pen;
  std::vector<std::string> skipped;
};

class Pens : public Graphics, public ::testing::WithParamInterface<PenCase> {};

TEST_P(Pens, StyleWidthColourInThatOrder) {
  ReadFields("CAMPO S FIGURA PLUMA " + GetParam().description);
  EXPECT_EQ(Shape().Pen, GetParam().pen);
  EXPECT_EQ(Noted(ReadNote::SkippedToken), GetParam().skipped);
}

// Each part is optional but has its place. In "2 RAYAS" the 2 is no style, so the style stays
// solid and 2 becomes the width; RAYAS is then no colour, so the pen stays black and the word is
// skipped. A second PLUMA resets all three parts: after "PUNTOS 3 ROJO", MARCO alone gives width 1
// and black. Colours are written blue, green, red, so ROJO is 0x0000FF.
INSTANTIATE_TEST_SUITE_P(
    Definition, Pens,
    ::testing::Values(PenCase{"All", "RAYAS 2 ROJO", {psDash, 2, 0x0000FF}, {}},
                      PenCase{"ColourOnly", "ROJO", {psSolid, 1, 0x0000FF}, {}},
                      PenCase{"WidthBeforeStyle", "2 RAYAS", {psSolid, 2, clBlack}, {"RAYAS"}},
                      PenCase{"Empty", "", {psSolid, 1, clBlack}, {}},
                      PenCase{"StyleThenColour", "TRANSPARENTE AZUL", {psClear, 1, 0xFF0000}, {}},
                      PenCase{"LaterPenStartsAfresh",
                              "PUNTOS 3 ROJO PLUMA MARCO",
                              {psInsideFrame, 1, clBlack},
                              {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Graphics, EveryPenStyle) {
  const std::pair<const char*, TPenStyle> styles[] = {{"SOLIDO", psSolid},
                                                      {"RAYAS", psDash},
                                                      {"PUNTOS", psDot},
                                                      {"RAYASPUNTO", psDashDot},
                                                      {"RAYASPUNTOS", psDashDotDot},
                                                      {"TRANSPARENTE", psClear},
                                                      {"MARCO", psInsideFrame}};
  std::string statements;
  // Width 4 differs from the default of 1, so it is stored only if the style word before it was
  // taken. That is what proves SOLIDO, which is also the default style.
  for (auto [keyword, style] : styles)
    statements += "CAMPO P_" + std::string(keyword) + " FIGURA PLUMA " + keyword + " 4\n";
  ReadFields(statements);
  for (std::size_t i = 0; i < std::size(styles); ++i)
    EXPECT_EQ(Shape(static_cast<int>(i)).Pen, (TPen{styles[i].second, 4, clBlack}))
        << styles[i].first;
}

TEST_F(Graphics, PenWidthWithFullStopEndsReading) {
  EXPECT_THROW(ReadFields("CAMPO S FIGURA PLUMA 1.5 CAMPO T"), KolvexError);
  // S joins the band before its attributes are read, so it stays; T comes after the error and is
  // never reached.
  EXPECT_EQ(Band(0).Controls().size(), 1u);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text, "ERROR: '1.5' no es un numero entero valido");
}

TEST_F(Graphics, PenOnABarcodeChangesNothing) {
  // A barcode does not know PLUMA, so the word and its three values are skipped one by one, and
  // ALTO still applies.
  ReadFields("CAMPO C BARRAS PLUMA RAYAS 2 ROJO ALTO 5");
  EXPECT_DOUBLE_EQ(Barcode().Size.Height, 5);
  EXPECT_EQ(Noted(ReadNote::SkippedToken),
            (std::vector<std::string>{"PLUMA", "RAYAS", "2", "ROJO"}));
}

TEST_F(Graphics, AutoWidth) {
  // ANCHO 50 does not switch the automatic width off. Without a number, CharWidth keeps its
  // default of 7. On a shape the word and its number are consumed without a note.
  ReadFields(
      "CAMPO A BARRAS ANCHO 50 AUTOANCHO 3\n"
      "CAMPO B BARRAS AUTOANCHO ALTO 2\n"
      "CAMPO S FIGURA AUTOANCHO 3 ALTO 4");
  EXPECT_TRUE(Barcode(0).AutoWidth);
  EXPECT_EQ(Barcode(0).CharWidth, 3);
  EXPECT_TRUE(Barcode(1).AutoWidth);
  EXPECT_EQ(Barcode(1).CharWidth, 7);
  EXPECT_DOUBLE_EQ(Barcode(1).Size.Height, 2);  // the word after it was left current
  EXPECT_DOUBLE_EQ(Shape(2).Size.Height, 4);    // the number was consumed
  EXPECT_TRUE(notes.empty());
}

TEST_F(Graphics, AutoWidthWithFullStopEndsReading) {
  // The number is converted even on a shape, which has no use for it, so the fraction ends reading
  // here too.
  EXPECT_THROW(ReadFields("CAMPO S FIGURA AUTOANCHO 2.5"), KolvexError);
}

TEST_F(Graphics, ImageOptions) {
  // Unlike AUTOANCHO, these words are skipped and noted when the field is a shape.
  ReadFields(
      "CAMPO A IMAGEN CENTRADO AUTOAJUSTE\n"
      "CAMPO B IMAGEN AUTODIMENSION\n"
      "CAMPO S FIGURA CENTRADO AUTOAJUSTE AUTODIMENSION ALTO 1");
  EXPECT_TRUE(Image(0).Center);
  EXPECT_TRUE(Image(0).Stretch);
  EXPECT_FALSE(Image(0).AutoSize);
  EXPECT_TRUE(Image(1).AutoSize);
  EXPECT_FALSE(Image(1).Center);
  EXPECT_DOUBLE_EQ(Shape(2).Size.Height, 1);
  EXPECT_EQ(Noted(ReadNote::SkippedToken),
            (std::vector<std::string>{"CENTRADO", "AUTOAJUSTE", "AUTODIMENSION"}));
}

TEST_F(Graphics, TextAttributesAreSkipped) {
  ReadFields(
      "CAMPO I IMAGEN VALOR 'logo.bmp' ALTO 3\n"
      "CAMPO C BARRAS FUENTE Arial 8 JUSTIFICACION CENTRO ALTO 2");
  EXPECT_DOUBLE_EQ(Image(0).Size.Height, 3);
  EXPECT_FALSE(Image(0).Picture);
  EXPECT_DOUBLE_EQ(Barcode(1).Size.Height, 2);
  // The quoted file name keeps its case, while the unquoted Arial arrives in capitals. FUENTE
  // itself is noted under another kind, checked next; only its values count as skipped tokens.
  EXPECT_EQ(
      Noted(ReadNote::SkippedToken),
      (std::vector<std::string>{"VALOR", "logo.bmp", "ARIAL", "8", "JUSTIFICACION", "CENTRO"}));
  EXPECT_EQ(Noted(ReadNote::FieldAttribute), std::vector<std::string>{"FUENTE"});
}

TEST_F(Graphics, RuleAcrossTheBand) {
  // The second MARGEN replaces left and top only. Its third and fourth numbers are consumed
  // without a note and do not touch the width of 70 or the height of 0.5 set before.
  ReadFields("CAMPO R FIGURA MARGEN 0 0 ANCHO 70 ALTO 0.5 TIPO LINEAHOR MARGEN 4 2 9 9");
  TQRShape& rule = Shape();
  EXPECT_EQ(rule.Shape, qrsHorLine);
  EXPECT_DOUBLE_EQ(rule.Size.Left, 4);
  EXPECT_DOUBLE_EQ(rule.Size.Top, 2);
  EXPECT_DOUBLE_EQ(rule.Size.Width, 70);
  EXPECT_DOUBLE_EQ(rule.Size.Height, 0.5);
  EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace kolvex::testing
