// Both preview windows offer what the exporter table writes, under the one
// set of labels both take from the core.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/KolvexError.h"
#include "engine/PreviewChoices.h"
#include "lib/Exporters.h"

namespace kolvex::testing {
namespace {

// Every file format: the ESC/POS stream is for a receipt printer's device.
TEST(PreviewChoicesTest, ThePreviewsOfferEveryFileFormatTheLibraryWritesAndNoOther) {
  std::set<std::string> written, offered;
  for (const Exporter& format : Exporters())
    if (format.Name != "escpos") written.emplace(format.Name);
  for (const PreviewFileKind& kind : kPreviewExportKinds) {
    EXPECT_TRUE(offered.emplace(kind.Format).second) << kind.Format << " twice";
    const std::string label = kind.Label;
    EXPECT_NE(label.find(std::string("(*.") + kind.Format + ")"), std::string::npos) << label;
  }
  EXPECT_EQ(offered, written);
  EXPECT_EQ(std::string(kPreviewSavedReport.Format), "kvx");
  EXPECT_LT(kPreviewMinZoom, 1);
  EXPECT_GT(kPreviewMaxZoom, 1);
}

TEST(ExportFormatsTest, AnUnknownFormatIsNamedInTheError) {
  EXPECT_EQ(std::string(FindExporter("xlsx").Name), "xlsx");
  try {
    FindExporter("docx");
    ADD_FAILURE() << "found";
  } catch (const KolvexError& e) {
    EXPECT_STREQ(e.what(), "ERROR: Formato de exportacion desconocido: docx");
  }
}

}  // namespace
}  // namespace kolvex::testing
