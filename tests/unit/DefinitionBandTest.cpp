/*
 * Checks how the BANDA statements of a definition become bands of the report, with their kind,
 * name, attributes, font and links to other bands. A test passes text to Read, then looks at the
 * bands by their index in reading order, and at the notes and messages captured on the way. Report
 * and notes belong to the fixture, so a second Read in one test adds bands after the earlier ones.
 * Many texts put a further attribute or statement behind the point under test, and its effect
 * shows where reading went on.
 */
#include <gtest/gtest.h>

#include <string>

#include "DefinitionFixture.h"

namespace kolvex::testing {
namespace {

struct KindCase {
  std::string keyword;
  TQRBandType type;
};

// Deriving from the fixture as well as from WithParamInterface gives the test body both Read and
// GetParam.
class BandKinds : public Definition, public ::testing::WithParamInterface<KindCase> {};

TEST_P(BandKinds, KeywordGivesKindAndClass) {
  Read("BANDA B " + GetParam().keyword + " ALTO 3");
  ASSERT_EQ(report.Bands().size(), 1u);
  TQRBand& band = Band(0);
  EXPECT_EQ(band.BandType(), GetParam().type);
  // Compared for every kind, not only the matching one, so a plain DETALLE must fail both casts
  // and a HIJA must not pass as a sub-detail.
  EXPECT_EQ(dynamic_cast<TQRSubDetail*>(&band) != nullptr, GetParam().type == rbSubDetail);
  EXPECT_EQ(dynamic_cast<TQRChildBand*>(&band) != nullptr, GetParam().type == rbChild);
  EXPECT_DOUBLE_EQ(band.Height, 3);  // the kind keyword was consumed
  EXPECT_TRUE(notes.empty());
}

// The lower-case encpagina and the quoted 'DETALLE' show that neither case nor quotes keep a word
// from being taken as a kind.
INSTANTIATE_TEST_SUITE_P(
    Definition, BandKinds,
    ::testing::Values(KindCase{"TITULO", rbTitle}, KindCase{"encpagina", rbPageHeader},
                      KindCase{"DETALLE", rbDetail}, KindCase{"PIEPAGINA", rbPageFooter},
                      KindCase{"RESUMEN", rbSummary}, KindCase{"ENCGRUPO", rbGroupHeader},
                      KindCase{"PIEGRUPO", rbGroupFooter}, KindCase{"SUBDETALLE", rbSubDetail},
                      KindCase{"HIJA", rbChild}, KindCase{"'DETALLE'", rbDetail}));

TEST_F(Definition, UnknownKindIsATitleBandAndTheWordIsSkipped) {
  Read("BANDA B CABECERA ALTO 3");
  EXPECT_EQ(Band(0).BandType(), rbTitle);
  EXPECT_DOUBLE_EQ(Band(0).Height, 3);
  // Named for what it is, a kind that names nothing, and not noted twice.
  EXPECT_EQ(
      Noted(ReadNote::UnknownWord),
      std::vector<std::string>{
          "BANDA B CABECERA, se usa TITULO (una banda que se imprime una vez, al principio)"});
  EXPECT_TRUE(Noted(ReadNote::SkippedToken).empty());
}

// A bare word is stored in capitals while IndiceBanda compares exactly, so the spelling used in
// the definition itself is not found and gives -1.
TEST_F(Definition, NameWrittenAsWordIsInCapitals) {
  Read("BANDA detalle1 DETALLE");
  EXPECT_EQ(report.IndiceBanda("DETALLE1"), 0);
  EXPECT_EQ(report.IndiceBanda("detalle1"), -1);
}

struct TakenNameCase {
  std::string name;
  std::string prefix;  // what the replacement keeps
};

// The prefix, then a number from 0 to 9998 without leading zeros.
bool IsReplacement(const std::string& name, const std::string& prefix) {
  if (name.rfind(prefix, 0) != 0) return false;
  const std::string number = name.substr(prefix.size());
  // At most four characters also keeps std::stoi below from overflowing. A lone 0 passes, 07 does
  // not.
  if (number.empty() || number.size() > 4 || (number.size() > 1 && number[0] == '0')) return false;
  for (char c : number)
    if (c < '0' || c > '9') return false;
  // With four digits at most, 9999 is the one value left for this to reject. The digits were
  // checked first because std::stoi throws on text that is no number.
  return std::stoi(number) <= 9998;
}

class TakenBandName : public Definition, public ::testing::WithParamInterface<TakenNameCase> {};

TEST_P(TakenBandName, ShowsTheMessageAndTakesARandomName) {
  const std::string& name = GetParam().name;
  Read("BANDA " + name + " DETALLE\nBANDA " + name + " RESUMEN ALTO 2");
  EXPECT_EQ(messages.messages,
            std::vector<std::string>{"ERROR: El nombre de la banda " + name + " esta en uso!"});
  ASSERT_EQ(report.Bands().size(), 2u);
  // The renamed band goes on being read as usual: its kind and height come from the words after
  // the rejected name.
  EXPECT_EQ(Band(1).BandType(), rbSummary);
  EXPECT_DOUBLE_EQ(Band(1).Height, 2);
  EXPECT_TRUE(IsReplacement(Band(1).Name(), GetParam().prefix)) << Band(1).Name();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, ReadNote::NameInUse);
  EXPECT_EQ(notes[0].text, name);
  EXPECT_EQ(notes[0].line, 2);
  // Columns count from 1 and point at the name, not at the statement: BANDA and a space fill 1 to
  // 6.
  EXPECT_EQ(notes[0].column, 7);
}

// CABECERA_12 loses its _12 before the number is added, giving for example CABECERA417; ABC has no
// such ending and is kept whole, as in ABC417.
INSTANTIATE_TEST_SUITE_P(Definition, TakenBandName,
                         ::testing::Values(TakenNameCase{"CABECERA_12", "CABECERA"},
                                           TakenNameCase{"ABC", "ABC"}));

TEST_F(Definition, BandNameTheNamingRuleRejectsEndsReading) {
  EXPECT_THROW(Read("BANDA A DETALLE\nBANDA 'mi banda' RESUMEN ALTO 3\nBANDA C"), KolvexError);
  // Band C would be the third, so two bands show that reading ended at the bad name.
  ASSERT_EQ(report.Bands().size(), 2u);
  EXPECT_EQ(Band(1).Name(), "");  // the band stays, unnamed
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, ReadNote::NamingError);
  EXPECT_EQ(notes[0].line, 2);
  EXPECT_EQ(notes[0].column, 7);
}

// Names are unique regardless of case: this one is no name in use, so the
// naming rule rejects it.
TEST_F(Definition, NameDifferingOnlyInCaseIsANamingError) {
  // Uno is quoted to keep its small letters; as a bare word it would become UNO and the second
  // band would simply meet a name in use.
  EXPECT_THROW(Read("BANDA 'Uno' DETALLE BANDA UNO"), KolvexError);
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(report.Bands().size(), 2u);
}

struct AttributeCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::string attributes;
  bool newColumn, newPage, alignToBottom;
  double height;
};

class BandAttributes : public Definition, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(BandAttributes, Apply) {
  Read("BANDA B DETALLE " + GetParam().attributes);
  const TQRBand& band = Band(0);
  EXPECT_EQ(band.ForceNewColumn, GetParam().newColumn);
  EXPECT_EQ(band.ForceNewPage, GetParam().newPage);
  EXPECT_EQ(band.AlignToBottom, GetParam().alignToBottom);
  EXPECT_DOUBLE_EQ(band.Height, GetParam().height);
}

// Taken from a newly built detail band instead of written as a number, so the cases without ALTO
// follow the class's own default.
const double kDefaultHeight = TQRBand(nullptr, rbDetail).Height;

// In ALTO ALPIE the missing number gives height 0 and ALPIE still counts as an attribute. A second
// AVANCE adds to the flags of the first, but within one AVANCE a third word has no effect: PAGINA
// PAGINA COLUMNA leaves newColumn false.
INSTANTIATE_TEST_SUITE_P(
    Definition, BandAttributes,
    ::testing::Values(AttributeCase{"NoAttributes", "", false, false, false, kDefaultHeight},
                      AttributeCase{"Height", "ALTO 14.5", false, false, false, 14.5},
                      AttributeCase{"HeightWithoutNumberIsZero", "ALTO ALPIE", false, false, true,
                                    0},
                      AttributeCase{"NewPage", "AVANCE PAGINA", false, true, false, kDefaultHeight},
                      AttributeCase{"NewColumnAndPage", "AVANCE COLUMNA PAGINA", true, true, false,
                                    kDefaultHeight},
                      AttributeCase{"NewPageAndColumn", "AVANCE PAGINA COLUMNA", true, true, false,
                                    kDefaultHeight},
                      AttributeCase{"AdvanceWithNeitherReadsOn", "AVANCE ALPIE", false, false, true,
                                    kDefaultHeight},
                      AttributeCase{"TwoAdvancesAddUp", "AVANCE COLUMNA ALTO 2 AVANCE PAGINA", true,
                                    true, false, 2},
                      AttributeCase{"ThirdAdvanceWordIsNotTaken", "AVANCE PAGINA PAGINA COLUMNA",
                                    false, true, false, kDefaultHeight},
                      AttributeCase{"AttributesAfterAFieldAreNotTheBand",
                                    "ALTO 4 CAMPO X ALPIE AVANCE PAGINA", false, false, false, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// A height is vertical: a character is a sixth of an inch high, a tenth wide.
TEST_F(Definition, BandHeightInTheUnitOfTheTime) {
  // Heights are kept in millimetres, so 1 inch is 25.4. Had the second MEDIDA been obeyed, band B
  // would be 1 high.
  Read("MEDIDA PULGADAS BANDA A ALTO 1 MEDIDA MILIMETROS BANDA B ALTO 1");
  EXPECT_DOUBLE_EQ(Band(0).Height, 25.4);
  EXPECT_DOUBLE_EQ(Band(1).Height, 25.4);  // MEDIDA after a band is no statement
  report.Units = TQRUnit::Characters;
  // Six characters of a sixth of an inch make one inch, 25.4 mm; the comparison allows for
  // rounding in the division.
  Read("BANDA C ALTO 6");
  EXPECT_NEAR(Band(2).Height, 25.4, 1e-9);
}

TEST_F(Definition, BandAttributeInsideAFieldIsNoted) {
  // Once CAMPO X is open, each band attribute is noted by its keyword alone; the words that would
  // have been its values, PAGINA and Y, are then met as loose tokens and noted as skipped.
  Read("BANDA B DETALLE CAMPO X ALPIE AVANCE PAGINA ENCABEZADO Y");
  EXPECT_EQ(Noted(ReadNote::FieldAttribute),
            (std::vector<std::string>{"ALPIE", "AVANCE", "ENCABEZADO"}));
  EXPECT_EQ(Noted(ReadNote::SkippedToken), (std::vector<std::string>{"PAGINA", "Y"}));
}

TEST_F(Definition, BandFont) {
  // FUENTE before the first BANDA sets the report's font, after it the band's. The bare Arial is
  // stored in capitals, the quoted name as written.
  Read("FUENTE Arial 10 BANDA B DETALLE FUENTE 'Times New Roman' 12 VERDE ITALICA");
  EXPECT_EQ(Band(0).Font, (TFont{"Times New Roman", 12, 0x008000, fsItalic}));
  EXPECT_EQ(report.Font.Name, "ARIAL");
}

// Bands: 0 H group header, 1 F group footer, 2 D detail, 3 S sub-detail.
TEST_F(Definition, SubDetailLinks) {
  Read(
      "BANDA H TITULO BANDA F TITULO BANDA D DETALLE\n"
      "BANDA S SUBDETALLE MASTER D ENCABEZADO H PIE F");
  auto* sub = dynamic_cast<TQRSubDetail*>(&Band(3));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Master(), &Band(2));
  EXPECT_EQ(sub->HeaderBand(), &Band(0));
  EXPECT_EQ(sub->FooterBand(), &Band(1));
  // Both bands were declared TITULO: being named by ENCABEZADO and PIE is what changes their kind.
  EXPECT_EQ(Band(0).BandType(), rbGroupHeader);
  EXPECT_EQ(Band(1).BandType(), rbGroupFooter);
  EXPECT_TRUE(notes.empty());
}

TEST_F(Definition, SubDetailAsksTheReportForItsRecords) {
  Read("BANDA D DETALLE CAMPO A BANDA S SUBDETALLE CAMPO B");
  auto* sub = dynamic_cast<TQRSubDetail*>(&Band(1));
  ASSERT_NE(sub, nullptr);
  // Without a MASTER the sub-detail hangs from the report itself, and gets a handler for its data.
  EXPECT_EQ(sub->Master(), &report);
  ASSERT_TRUE(sub->OnNeedData);
  // The record store answers: B's record after A's.
  report.InicieDatos();
  // Stores the text for field B, item 0 of band 1; the handler called below puts it in that
  // label's Caption.
  report.AlmaceneItem(1, 0, "b1");
  report.NuevoRegistro();
  report.RevobineDatos();
  // Starts false so that only the handler can make it true.
  bool more = false;
  sub->OnNeedData(*sub, more);
  EXPECT_TRUE(more);
  EXPECT_EQ(Field<TQRLabel>(1, 0).Caption, "b1");
  report.LibereDatos();
}

// Names are looked up when the reference is read, so D stays unresolved although a band of that
// name follows. The master is then null, not the report as when MASTER is absent.
TEST_F(Definition, ReferenceThatFindsNoEarlierBand) {
  Read(
      "BANDA S SUBDETALLE MASTER D ENCABEZADO NADA\n"
      "BANDA D DETALLE");
  auto* sub = dynamic_cast<TQRSubDetail*>(&Band(0));
  EXPECT_EQ(sub->Master(), nullptr);
  EXPECT_EQ(sub->HeaderBand(), nullptr);
  EXPECT_EQ(Noted(ReadNote::UnresolvedBand), (std::vector<std::string>{"D", "NADA"}));
  // The column of the name D itself: MASTER starts at 20 and ends at 25.
  EXPECT_EQ(notes[0].column, 27);
}

TEST_F(Definition, LaterReferenceClearsTheLink) {
  // The failed second lookup overwrites the link to H with null instead of leaving it.
  Read("BANDA H TITULO BANDA S SUBDETALLE ENCABEZADO H ENCABEZADO NADA");
  EXPECT_EQ(dynamic_cast<TQRSubDetail&>(Band(1)).HeaderBand(), nullptr);
}

TEST_F(Definition, ChildBandMasterIsItsParent) {
  Read("BANDA D DETALLE BANDA C HIJA MASTER D");
  auto* child = dynamic_cast<TQRChildBand*>(&Band(1));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->ParentBand(), &Band(0));
}

TEST_F(Definition, LinksOnOtherKindsAreReadAndIgnored) {
  // Each link word still consumes its band name, so nothing is noted and ALTO 2 is reached. T
  // remains a title, unlike the bands that a sub-detail names.
  Read("BANDA T TITULO BANDA D DETALLE ENCABEZADO T PIE T MASTER T ALTO 2");
  EXPECT_EQ(Band(0).BandType(), rbTitle);
  EXPECT_DOUBLE_EQ(Band(1).Height, 2);
  EXPECT_TRUE(notes.empty());
}

TEST_F(Definition, BandAsLastTokenOfTheFile) {
  // The band is created before its name and kind are read, so running out of text leaves it
  // unnamed and with the title kind that an unknown word also gives.
  Read("BANDA A DETALLE BANDA");
  ASSERT_EQ(report.Bands().size(), 2u);
  EXPECT_EQ(Band(1).Name(), "");
  EXPECT_EQ(Band(1).BandType(), rbTitle);
}

// A field whose name is taken creates nothing; its attributes reach the band.
TEST_F(Definition, AttributesOfARejectedFieldReachTheBand) {
  // The second CAMPO X is refused, so ALTO 10 replaces the band's 5 and FUENTE sets the band's
  // font. ANCHO means nothing to a band, so it and its 3 are skipped, and CAMPO Y becomes the
  // second control.
  Read("BANDA B DETALLE ALTO 5 CAMPO X CAMPO X ALTO 10 FUENTE Arial 7 ANCHO 3 CAMPO Y");
  const TQRBand& band = Band(0);
  EXPECT_DOUBLE_EQ(band.Height, 10);
  EXPECT_EQ(band.Font, (TFont{"ARIAL", 7, clBlack, 0}));
  ASSERT_EQ(band.Controls().size(), 2u);
  EXPECT_EQ(band.Controls()[1]->Name(), "Y");
  EXPECT_EQ(Noted(ReadNote::SkippedToken), (std::vector<std::string>{"ANCHO", "3"}));
}

}  // namespace
}  // namespace kolvex::testing
