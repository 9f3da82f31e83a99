// The symbols we draw, read back by zbar.
#include <gtest/gtest.h>

#include <string>

#include "BarcodeTestTools.h"
#include "engine/BarcodeEncoder.h"

namespace kolvex {
namespace {

class BarcodeDecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ToolInstalled("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
  }
};

struct DecodeCase {
  TBarType type;
  std::string value;
  std::string read;  // what zbar reports
};

TEST_F(BarcodeDecodeTest, ZbarReadsEverySymbologyItKnows) {
  const DecodeCase cases[] = {
      {btEAN13, "590123412345", "5901234123457"},
      {btEAN13, "4006381333931", "4006381333931"},
      {btEAN8, "9638507", "96385074"},
      {btEAN8, "55123457", "55123457"},
      // zbar reports a UPC-A as the EAN-13 that it is part of.
      {btUPCA, "03600029145", "0036000291452"},
      {btUPCA, "725272730706", "0725272730706"},
      {btCode39, "CODE 39-$/+%.", "CODE 39-$/+%."},
      {btCode39, "abc123", "ABC123"},
      // zbar does not verify the check character and reports it with the data.
      {btCode39wCheck, "CODE39", "CODE39W"},
      {btCode128, "Kolvex 2024", "Kolvex 2024"},
      {btCode128, "00012345678905", "00012345678905"},
      {btCode128, "ABC123456", "ABC123456"},
      {btCode128, "78-\x02", "78-\x02"},
      {btCode128,
       "a\x02"
       "309\x02"
       "72",
       "a\x02"
       "309\x02"
       "72"},
      {btCode128, "x123456789012y", "x123456789012y"},
      {btCode128, "{|}~`", "{|}~`"},
      {btITF, "12345678", "12345678"},
      {btITF, "1234567", "01234567"},
      {btITF, "12034056", "12034056"},
      {btITFwCheck, "1540014128876", "15400141288763"},
      {btITFwCheck, "123456", "01234565"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.value);
    BarcodeSymbol symbol = EncodeBarcode(c.type, c.value);
    ASSERT_TRUE(symbol.Valid);
    EXPECT_EQ(testing::ZbarRead(symbol), c.read);
  }
}

}  // namespace
}  // namespace kolvex
