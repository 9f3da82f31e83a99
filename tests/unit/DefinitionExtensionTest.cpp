#include <gtest/gtest.h>

#include "DefinitionFixture.h"

namespace kolvex::testing {
namespace {

TEST_F(Definition, ExtensionsAreReadAndNamedAsSuch) {
  Read("MEDIDA MILIMETROS PAPEL 80 0\n"
       "BANDA PIE PIEPAGINA CAMPO N SISTEMA VALOR NUMPAG CAMPO T SISTEMA VALOR TOTPAG VALOR ' de '");
  EXPECT_EQ(report.Page.PaperSize(), TQRPaperSize::Custom);
  EXPECT_DOUBLE_EQ(report.Page.Width(), 80);
  EXPECT_DOUBLE_EQ(report.Page.Length(), 0);
  EXPECT_EQ(Field<TQRSysData>(0, 1).Data, qrsPageCount);
  EXPECT_EQ(Noted(ReadNote::Extension),
            (std::vector<std::string>{"PAPEL with length 0: continuous page",
                                      "TOTPAG: number of pages"}));
}

TEST_F(Definition, WithoutExtensionsNothingIsNoted) {
  Read("PAPEL 80 200 BANDA PIE PIEPAGINA CAMPO N SISTEMA VALOR NUMPAG");
  EXPECT_TRUE(Noted(ReadNote::Extension).empty());
}

}  // namespace
}  // namespace kolvex::testing
