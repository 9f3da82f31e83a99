/*
 * Checks how metafiles become PNG pictures for the HTML export. One test calls the cairo converter
 * directly and reads its PNG back from a temporary folder; the other hands it to ExportHtml
 * through the options and expects a damaged picture to stop the export.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "HtmlExportTestTools.h"
#include "engine/KolvexError.h"
#include "engine/Units.h"
#include "platform/posix/HtmlExportRaster.h"

namespace kolvex::testing {
namespace {

std::shared_ptr<const TPicture> Metafile(ByteVector bytes) {
  auto picture = std::make_shared<TPicture>();
  picture->Format = PictureFormat::Metafile;
  picture->Bytes = std::move(bytes);
  return picture;
}

TEST(HtmlExportRasterTest, MetafilesBecomePngAtThePlaceTheyFill) {
  struct Case {
    const char* what;
    ByteVector bytes;
  };
  const Case cases[] = {
      {"WMF", MakeWmf(true)},
      {"WMF without placeable header", MakeWmf(false)},
      {"EMF", MakeEmf()},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> png = CairoMetafileConverter()(Metafile(c.bytes), 20, 10);
    ASSERT_FALSE(png.empty());
    std::string path = dir / "picture.png";
    WriteBytes(path, png);
    PngImage image(path);
    ASSERT_TRUE(image.Ok());
    // The size in pixels follows from the 20 by 10 mm asked for, rounded up, and not from the
    // metafile's own size.
    EXPECT_EQ(image.Width(), static_cast<int>(std::ceil(20 / kMMPerInch * kHtmlMetafileDpi)));
    EXPECT_EQ(image.Height(), static_cast<int>(std::ceil(10 / kMMPerInch * kHtmlMetafileDpi)));
    EXPECT_EQ(image.Pixel(image.Width() / 2, image.Height() / 2), 0xFF0000u);
  }
}

TEST(HtmlExportRasterTest, ADamagedMetafileEndsTheExport) {
  ByteVector damaged = MakeWmf(true);
  // Half the bytes keep the start of the file but lose its later records.
  damaged.resize(damaged.size() / 2);
  Page page;
  page.Items.push_back(ImageItem{{10, 10, 20, 10}, {10, 10, 20, 10}, Metafile(damaged)});
  TempDir dir;
  HtmlOptions options;
  options.MetafileToPng = CairoMetafileConverter();
  EXPECT_THROW(ExportHtml(PageList({page}), {}, dir / "out.html", options), KolvexError);
  // The failed export must not leave a partly written file behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace kolvex::testing
