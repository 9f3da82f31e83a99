/*
 * Checks how a TQRep finds its bands and fields by name and by position. The fixture builds the
 * same two-band report before each of its tests, which rely on the order of creation: band 0 holds
 * fields 0 to 2 and band 1 holds none. The last test builds a report of its own and checks which
 * names SetName refuses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ReportFixture.h"

namespace kolvex::testing {
namespace {

class Directory : public ::testing::Test {
 protected:
  void SetUp() override {
    TQRBand& head = AddBand(report, rbPageHeader, "CABECERA", 0);
    auto& total = AddField<TQRLabel>(report, head, "TOTAL");
    // Two entries give a format, with the key in different case. InfoItem must take the lower-case
    // one, because it comes first.
    total.Atributos = {"TIPO=N", "formato=#,##0.00", "FORMATO=second"};
    AddField<TQRShape>(report, head, "LINEA");
    AddField<TQRSysData>(report, head, "FECHA");
    AddBand(report, rbDetail, "DETALLE1", 0);
  }
  TQRep report;
};

TEST_F(Directory, NamesCompareExactly) {
  EXPECT_EQ(report.IndiceBanda("DETALLE1"), 1);
  EXPECT_EQ(report.IndiceBanda("Detalle1"), -1);
  EXPECT_EQ(report.IndiceItem(0, "FECHA"), 2);
  EXPECT_EQ(report.IndiceItem(0, "fecha"), -1);
  EXPECT_EQ(report.IndiceItem(1, "TOTAL"), -1);
  EXPECT_EQ(report.IndiceItem(0, nullptr), -1);
  EXPECT_EQ(report.IndiceItem(2, "TOTAL"), -1);
  EXPECT_EQ(report.IndiceItem(-1, "TOTAL"), -1);
}

TEST_F(Directory, CountsAndExistence) {
  EXPECT_EQ(report.NumeroItems(0), 3);
  EXPECT_EQ(report.NumeroItems(1), 0);
  EXPECT_EQ(report.NumeroItems(-1), -1);
  EXPECT_EQ(report.NumeroItems(2), -1);
  EXPECT_TRUE(report.ItemExiste(0, 2));
  EXPECT_FALSE(report.ItemExiste(0, 3));
  EXPECT_FALSE(report.ItemExiste(1, 0));
}

TEST_F(Directory, InfoItemWritesTheFirstFormatOnlyForTextFields) {
  char name[256], format[256];
  std::strcpy(format, "untouched");
  EXPECT_EQ(report.InfoItem(0, 1, name, format), 0);
  EXPECT_STREQ(name, "LINEA");
  EXPECT_STREQ(format, "untouched");
  EXPECT_EQ(report.InfoItem(0, 2, name, format), 0);
  EXPECT_STREQ(format, "untouched");
  EXPECT_EQ(report.InfoItem(0, 0, name, format), 0);
  EXPECT_STREQ(name, "TOTAL");
  EXPECT_STREQ(format, "#,##0.00");
  std::strcpy(name, "n");
  // Index 3 is one past the last field: the call returns -1 and must leave the caller's buffer
  // alone.
  EXPECT_EQ(report.InfoItem(0, 3, name, format), -1);
  EXPECT_STREQ(name, "n");
}

TEST(NamingRule, RejectsNonIdentifiersAndCaseOnlyDifferences) {
  TQRep report;
  TQRBand& band = AddBand(report, rbTitle, "Band_1", 0);
  EXPECT_THROW(band.SetName("two words"), KolvexError);
  EXPECT_THROW(band.SetName("1abc"), KolvexError);
  EXPECT_EQ(band.Name(), "Band_1");
  TQRBand& other = AddBand(report, rbTitle, "", 0);
  // BAND_1 differs from Band_1 in case only, and the refused call leaves the old, empty name.
  EXPECT_THROW(other.SetName("BAND_1"), KolvexError);
  EXPECT_EQ(other.Name(), "");
  EXPECT_NO_THROW(other.SetName("_x9"));
}

}  // namespace
}  // namespace kolvex::testing
