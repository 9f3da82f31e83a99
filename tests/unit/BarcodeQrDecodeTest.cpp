// Our QR symbols read back by zbar.
#include <gtest/gtest.h>

#include <string>

#include "BarcodeQrTestTools.h"
#include "BarcodeQrTexts.h"
#include "BarcodeTestTools.h"
#include "engine/BarcodeQr.h"

namespace kolvex {
namespace {

struct DecodeCase {
  std::string text;
  QrLevel level;
  int eci = kQrNoEci;
};

TEST(QrCodeDecode, ZbarReadsWhatWasEncoded) {
  if (!testing::ToolInstalled("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
  const DecodeCase cases[] = {
      {"Kolvex", QrLevel::M},
      {testing::kInvoiceUrl, QrLevel::M},
      {testing::kInvoiceUrl, QrLevel::H},
      {testing::kLongNumber, QrLevel::Q},
      {testing::kLongAlphanumeric, QrLevel::L},
      // zbar takes short accented UTF-8 for Shift JIS unless the ECI header says otherwise.
      {testing::kAccentsUtf8, QrLevel::M, kQrEciUtf8},
      {testing::kLargestBytes40L, QrLevel::L},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const QrSymbol symbol = EncodeQr(c.text, c.level, {.Eci = c.eci});
    ASSERT_TRUE(symbol.Valid);
    EXPECT_EQ(testing::ZbarReadQr(symbol), c.text);
  }
}

}  // namespace
}  // namespace kolvex
