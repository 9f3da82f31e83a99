/*
 * Runs small reports from start to end and compares the exact sequence of bands printed. Each
 * fixture builds its bands in SetUp, a test stores values by band index and field index, and
 * RunAll returns the printings in order. Band indexes follow the order of the AddBand calls, so
 * the numbers in the stored records depend on that order. Some tests also look at where the
 * report's position and current detail band end up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportFixture.h"

namespace kolvex::testing {
namespace {

using Printings = std::vector<std::string>;

// The worked document: title, detail of quantity, description and price
// (a constant text), summary.
class WorkedDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    report.InicieDatos();
    AddBand(report, rbTitle, "TITULO", 1);
    TQRBand& detail = AddBand(report, rbDetail, "DETALLE", 2);
    // The third field is an expression while the two before it are labels; the tests below rely on
    // the two kinds treating a missing value differently.
    AddField<TQRExpr>(report, detail);
    AddBand(report, rbSummary, "RESUMEN", 1);
  }
  TQRep report;
};

TEST_F(WorkedDocument, ConstantTextKeepsTheEarlierRecordsValue) {
  report.AlmaceneItem(0, 0, "La Empresa");
  report.AlmaceneItem(1, 0, "2");
  report.AlmaceneItem(1, 1, "Bread");
  report.AlmaceneItem(1, 2, "1.50");
  // Field 0 of the detail band comes a second time, which starts a new record without a call to
  // NuevoRegistro. This record is never given a field 2, yet prints 1.50 there.
  report.AlmaceneItem(1, 0, "1");
  EXPECT_EQ(report.Longitud, 21);
  report.AlmaceneItem(1, 1, "Milk");
  report.AlmaceneItem(2, 0, "3.50");
  EXPECT_EQ(RunAll(report), (Printings{"TITULO[La Empresa]", "DETALLE[2|Bread|1.50]",
                                       "DETALLE[1|Milk|1.50]", "RESUMEN[3.50]"}));
  EXPECT_EQ(report.Longitud, 34);
}

TEST_F(WorkedDocument, EveryRunStartsFromTheFirstRecord) {
  report.AlmaceneItem(1, 0, "1");
  report.AlmaceneItem(1, 0, "2");
  Printings first = RunAll(report);
  EXPECT_EQ(RunAll(report), first);
  // In a stored detail record a label without a value prints as one space and the expression as
  // nothing, hence "1| |". The title and summary had nothing stored, so their labels stay empty.
  EXPECT_EQ(first, (Printings{"TITULO[]", "DETALLE[1| |]", "DETALLE[2| |]", "RESUMEN[]"}));
}

TEST_F(WorkedDocument, EmptyStorePrintsOnlyTheOncePrintedBands) {
  EXPECT_EQ(RunAll(report), (Printings{"TITULO[]", "RESUMEN[]"}));
}

TEST_F(WorkedDocument, LongValuePrintsWhole) {
  const std::string value(5000, 'x');
  report.AlmaceneItem(1, 1, value.c_str());
  EXPECT_EQ(RunAll(report)[1], "DETALLE[ |" + value + "|]");
}

TEST_F(WorkedDocument, ApostropheInAConstantTextPrintsAsGiven) {
  // FieldText evaluates the expression, so the stored text has to come back from
  // EvaluateExpression with its quote intact.
  report.AlmaceneItem(1, 2, "O'Brien");
  EXPECT_EQ(RunAll(report)[1], "DETALLE[ | |O'Brien]");
}

// Band 0 title, 1 detail D, 2 sub-detail S (master: the report), 3 detail E.
class MasterDetail : public ::testing::Test {
 protected:
  void SetUp() override {
    report.InicieDatos();
    AddBand(report, rbTitle, "T", 0);
    AddBand(report, rbDetail, "D", 1);
    AddBand(report, rbSubDetail, "S", 1);
    AddBand(report, rbDetail, "E", 1);
  }
  void Store(const std::vector<std::pair<int, const char*>>& records) {
    for (auto [band, value] : records) {
      report.AlmaceneItem(band, 0, value);
      // Closing the record after each value keeps two values for the same band, such as s1 and s2,
      // in separate records. RunAll calls NuevoRegistro once more, which must not add a printing.
      report.NuevoRegistro();
    }
  }
  TQRep report;
};

TEST_F(MasterDetail, SubDetailRecordsFollowTheirMaster) {
  Store({{1, "d1"}, {2, "s1"}, {2, "s2"}, {1, "d2"}, {2, "s3"}});
  EXPECT_EQ(RunAll(report), (Printings{"T[]", "D[d1]", "S[s1]", "S[s2]", "D[d2]", "S[s3]"}));
  // The whole store was consumed: the position ends one past the stored length.
  EXPECT_EQ(report.Posicion, report.Longitud + 1);
  EXPECT_EQ(report.DetalleActual, 3);  // moved on to the next detail band
}

TEST_F(MasterDetail, SubDetailRecordsBeforeAnyDetailEndTheLoop) {
  Store({{2, "s1"}, {1, "d1"}});
  // The first record belongs to S, not to D, so the detail loop stops at once and d1 behind it is
  // not reached either.
  EXPECT_EQ(RunAll(report), (Printings{"T[]"}));
}

TEST_F(MasterDetail, RecordsOfASecondDetailBandAreNotPrinted) {
  Store({{1, "d1"}, {3, "e1"}, {1, "d2"}});
  // The record of E ends D's loop, so d2 is lost as well, although it belongs to D.
  EXPECT_EQ(RunAll(report), (Printings{"T[]", "D[d1]"}));
}

TEST_F(MasterDetail, HeaderAndFooterFrameOnlyNonEmptyLoops) {
  // The bands are created with other types on purpose: linking them to the sub-detail is what
  // turns them into group header and footer.
  TQRBand& header = AddBand(report, rbDetail, "H", 0);
  TQRBand& footer = AddBand(report, rbTitle, "F", 0);
  auto& sub = static_cast<TQRSubDetail&>(*report.Bands()[2]);
  sub.SetHeaderBand(&header);
  sub.SetFooterBand(&footer);
  EXPECT_EQ(header.BandType(), rbGroupHeader);
  EXPECT_EQ(footer.BandType(), rbGroupFooter);
  Store({{1, "d1"}, {2, "s1"}, {2, "s2"}, {1, "d2"}});
  // d2 has no sub-detail records, so neither H nor F appears after it.
  EXPECT_EQ(RunAll(report), (Printings{"T[]", "D[d1]", "H[]", "S[s1]", "S[s2]", "F[]", "D[d2]"}));
}

TEST_F(MasterDetail, NestedSubDetailAndChildBands) {
  // N runs after each printing of S; C prints right after D.
  TQRBand& nested = AddBand(report, rbSubDetail, "N", 1);
  // Bands()[2] is S. The new band N gets index 4, after T, D, S and E, which is the index its
  // records use below.
  static_cast<TQRSubDetail&>(nested).SetMaster(report.Bands()[2]);
  auto& child = static_cast<TQRChildBand&>(AddBand(report, rbChild, "C", 0));
  child.SetParentBand(report.Bands()[1]);
  Store({{1, "d1"}, {2, "s1"}, {4, "n1"}, {4, "n2"}, {2, "s2"}, {1, "d2"}});
  EXPECT_EQ(RunAll(report),
            (Printings{"T[]", "D[d1]", "C[]", "S[s1]", "N[n1]", "N[n2]", "S[s2]", "D[d2]", "C[]"}));
}

TEST_F(MasterDetail, LinksThatCloseALoopAreIgnored) {
  auto& sub = static_cast<TQRSubDetail&>(*report.Bands()[2]);
  TQRBand& nested = AddBand(report, rbSubDetail, "N", 1);
  static_cast<TQRSubDetail&>(nested).SetMaster(&sub);
  // S is already the master of N, so making N the master of S would close a circle; S keeps the
  // report as its master.
  sub.SetMaster(&nested);
  EXPECT_EQ(sub.Master(), &report);
  auto& child = static_cast<TQRChildBand&>(AddBand(report, rbChild, "C", 0));
  // A band that is its own parent is the shortest circle; the link stays null.
  child.SetParentBand(&child);
  EXPECT_EQ(child.ParentBand(), nullptr);
}

TEST_F(MasterDetail, DetailNumberCountsTheReportsDetailPrintings) {
  Store({{1, "d1"}, {2, "s1"}, {1, "d2"}});
  // The steps of RunAll are repeated here because it returns only the printings and not the detail
  // numbers. NuevoRegistro is left out since Store has closed the last record.
  report.InstaleEventos();
  report.DetalleActual = report.SigBandaDetalle(-1);
  RecordingSink sink;
  RunReport(report, sink);
  // One number per printing of T, D, S, D: 0 before any detail, 1 for d1, still 1 for its
  // sub-detail s1, and 2 for d2.
  EXPECT_EQ(sink.detailNumbers, (std::vector<int>{0, 1, 1, 2}));
}

TEST(ReportWithoutDetailBand, AsksOnceAndPrintsNoRecord) {
  TQRep report;
  report.InicieDatos();
  AddBand(report, rbSubDetail, "S", 1);
  AddBand(report, rbSummary, "R", 0);
  report.AlmaceneItem(0, 0, "s1");
  // The stored record belongs to a sub-detail, which needs a detail printing to follow; without a
  // detail band only the summary comes out.
  EXPECT_EQ(RunAll(report), (Printings{"R[]"}));
  EXPECT_EQ(report.DetalleActual, -1);
}

}  // namespace
}  // namespace kolvex::testing
