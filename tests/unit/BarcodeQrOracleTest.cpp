// Our QR symbols against libqrencode's for the same segments, version and level.
#include <gtest/gtest.h>

#include <string>

#include "BarcodeQrTestTools.h"
#include "BarcodeQrTexts.h"
#include "engine/BarcodeQr.h"

namespace kolvex {
namespace {

constexpr QrLevel kLevels[] = {QrLevel::L, QrLevel::M, QrLevel::Q, QrLevel::H};

// Our symbol, at the mask libqrencode chose, is libqrencode's module for module.
void ExpectSameAsQrencode(const std::string& bytes, QrLevel level, int eci = kQrNoEci) {
  const QrSymbol ours = EncodeQr(bytes, level, {.Eci = eci});
  ASSERT_TRUE(ours.Valid);
  const std::optional<testing::ReferenceQr> theirs =
      testing::QrencodeSymbol(bytes, ours.Version, level, eci);
  ASSERT_TRUE(theirs.has_value());
  // libqrencode moves to a larger version when the text does not fit the one asked for, so the
  // version it used has to be checked.
  ASSERT_EQ(theirs->Version, ours.Version);
  const QrSymbol masked =
      EncodeQr(bytes, level, {.Eci = eci, .Mask = testing::FormatMask(*theirs)});
  EXPECT_EQ(masked.Modules, theirs->Modules);
}

TEST(QrCodeOracle, SymbolsMatchLibqrencodeModuleForModule) {
  using namespace testing;
  const std::string texts[] = {
      "A",
      "Kolvex",
      "01234567",
      "HELLO WORLD",
      "https://kolvex.example/t?id=42",
      kInvoiceUrl,
      kLongNumber,
      kLongAlphanumeric,
      "ABC123abc123456789012ABCDEFGH",
  };
  for (const std::string& text : texts)
    for (QrLevel level : kLevels) {
      SCOPED_TRACE(text.substr(0, 40) + " level " + std::to_string(static_cast<int>(level)));
      ExpectSameAsQrencode(text, level);
    }
}

TEST(QrCodeOracle, LargestPayloadOfVersion40L) {
  ExpectSameAsQrencode(testing::kLargestBytes40L, QrLevel::L);
  // With version 40 and level L already full, no larger symbol is left for one more byte.
  EXPECT_FALSE(EncodeQr(testing::kLargestBytes40L + "!", QrLevel::L).Valid);
}

TEST(QrCodeOracle, Utf8TextWithItsEciHeader) {
  for (QrLevel level : kLevels) ExpectSameAsQrencode(testing::kAccentsUtf8, level, kQrEciUtf8);
}

// Every version and level at the most bytes it holds: the block tables, the
// alignment patterns and the version information of each.
TEST(QrCodeOracle, EveryVersionAndLevelFilledToTheLastByte) {
  for (int version = kQrMinVersion; version <= kQrMaxVersion; ++version)
    for (QrLevel level : kLevels) {
      SCOPED_TRACE("version " + std::to_string(version) + " level " +
                   std::to_string(static_cast<int>(level)));
      // The data codewords also carry the 4-bit mode and the character count. Version 1 at L has
      // 19 codewords: 152 - 4 - 8 = 140 bits, which is 17 bytes with 4 bits to spare.
      const int bits =
          8 * QrBlocks(version, level).DataCodewords - 4 - QrCountBits(QrMode::Byte, version);
      const std::string most = testing::Repeat("kolvex qr ", static_cast<std::size_t>(bits / 8));
      const std::optional<testing::ReferenceQr> theirs =
          testing::QrencodeSymbol(most, version, level);
      ASSERT_TRUE(theirs.has_value());
      ASSERT_EQ(theirs->Version, version);
      // No version is passed, so the check below also shows that EncodeQr finds the smallest one
      // that fits by itself.
      const QrSymbol ours = EncodeQr(most, level, {.Mask = testing::FormatMask(*theirs)});
      EXPECT_EQ(ours.Version, version);
      EXPECT_EQ(ours.Modules, theirs->Modules);

      // One byte past the limit must push both encoders to the next version, which shows that the
      // length above was really the most.
      const std::string more = most + "k";
      if (version < kQrMaxVersion) {
        const std::optional<testing::ReferenceQr> next =
            testing::QrencodeSymbol(more, version, level);
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(next->Version, version + 1);
      }
      const QrSymbol oursMore = EncodeQr(more, level, {.Mask = 0});
      // An invalid symbol counts as version 0, the result expected when version 40 overflows. The
      // mask is fixed at 0 because it has no bearing on the version.
      EXPECT_EQ(oursMore.Valid ? oursMore.Version : 0, version < kQrMaxVersion ? version + 1 : 0);
    }
}

}  // namespace
}  // namespace kolvex
