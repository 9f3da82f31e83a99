// PNG files written through GDI, read back with zlib: each page is the page
// the painter draws whole, whatever strips it was written in.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "GdiTestTools.h"
#include "TempDir.h"
#include "engine/KolvexError.h"
#include "platform/win32/GdiPngExport.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;
using testing::Draw;
using testing::MakeText;
using testing::Pen;
using testing::ReadPng;
using testing::Sans;
using testing::TempDir;

std::size_t FilesIn(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

class GdiPngExportTest : public ::testing::Test {
 protected:
  int Export(const std::vector<Page>& pages, const std::string& path, double dpi) {
    return ExportPngWithGdi(PageList(pages), {}, metrics_, path, dpi);
  }

  GdiTextMetrics metrics_;
  TempDir dir_;
};

// The reference is the page drawn in one bitmap; the file is drawn in
// strips of 4 M pixels and streamed, in grey or in colour, short or long.
TEST_F(GdiPngExportTest, EachFileIsItsPageDrawnWhole) {
  struct PageCase {
    const char* What;
    double WidthMM, LengthMM, Dpi;
    bool Colour;
  };
  const PageCase cases[] = {
      {"an invoice in grey", 100, 140, 150, false},
      {"an invoice in colour", 100, 140, 150, true},
      {"a roll of two strips", 80, 1200, 203, true},  // 640 x 9,591 pixels
      {"a screen's resolution", 210, 297, 96, false},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.What);
    Page page;
    page.WidthMM = c.WidthMM;
    page.LengthMM = c.LengthMM;
    const TColor fill = c.Colour ? 0x00C0FF : 0xC0C0C0;
    page.Items.push_back(EllipseItem{{10, 10, 40, 60}, Pen(psSolid, 0.8), true, fill});
    page.Items.push_back(LineItem{5, 5, c.WidthMM - 5, c.LengthMM - 5, Pen(psDash, 0.5)});
    page.Items.push_back(MakeText("Suma y sigue", 5, 80, {5, 74, 60, 8}, Sans(14)));
    // Across the strips' seams of the roll.
    for (double y = 100; y < c.LengthMM - 20; y += 250)
      page.Items.push_back(RectItem{{10, y, 40, 15}, Pen(psSolid, 0.3), true, fill});
    const std::string path = dir_ / "page.png";
    ASSERT_EQ(Export({page}, path, c.Dpi), 1);
    const testing::PngFile png = ReadPng(path);
    ASSERT_TRUE(png.Ok);
    const testing::Pixels whole = Draw(page, c.Dpi, metrics_);
    ASSERT_EQ(png.Image.Width(), whole.Width());
    ASSERT_EQ(png.Image.Height(), whole.Height());
    EXPECT_EQ(png.Image.Width(), static_cast<int>(std::ceil(c.WidthMM * c.Dpi / kMMPerInch)));
    int differing = 0;
    for (int y = 0; y < whole.Height(); ++y)
      for (int x = 0; x < whole.Width(); ++x) differing += png.Image.At(x, y) != whole.At(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(whole.InkIn(0, 0, whole.Width(), whole.Height()), 5000);
    EXPECT_NEAR(png.XDpi, c.Dpi, 0.05);
  }
}

TEST_F(GdiPngExportTest, EveryPageGetsItsFileNamedAfterThePath) {
  std::vector<Page> pages(3);
  for (Page& page : pages) page.WidthMM = 40, page.LengthMM = 30;
  pages[1].WidthMM = 20;
  EXPECT_EQ(Export(pages, dir_ / "doc.png", 254), 3);
  const std::pair<const char*, int> files[] = {
      {"doc.png", 400}, {"doc-2.png", 200}, {"doc-3.png", 400}};
  for (auto [name, width] : files) {
    const testing::PngFile png = ReadPng(dir_ / name);
    ASSERT_TRUE(png.Ok) << name;
    EXPECT_EQ(png.Image.Width(), width) << name;
    EXPECT_EQ(png.Image.Height(), 300) << name;
  }
  EXPECT_EQ(FilesIn(dir_.Path()), 3u);
}

// A document that cannot be written leaves no file behind, not even the
// pages before the one that failed, and names the reason.
TEST_F(GdiPngExportTest, ARefusedDocumentLeavesNoFile) {
  Page fine;
  fine.WidthMM = 40;
  fine.LengthMM = 30;
  Page tooWide = fine;
  tooWide.WidthMM = 5000;  // 47,000 pixels at 254 dpi: beyond a GDI bitmap
  Page empty = fine;
  empty.WidthMM = 0;
  struct Refusal {
    const char* What;
    std::vector<Page> Pages;
    double Dpi;
    const char* Reason;
  };
  const Refusal refusals[] = {
      {"a page too wide", {fine, tooWide}, 254, "demasiado grande"},
      {"a page without width", {fine, empty}, 254, ""},
      {"no pages", {}, 254, "no tiene paginas"},
      {"no resolution", {fine}, 0, "Resolucion"},
      {"an absurd resolution", {fine}, 1e6, "Resolucion"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.What);
    try {
      Export(r.Pages, dir_ / "refused.png", r.Dpi);
      ADD_FAILURE() << "written";
    } catch (const KolvexError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("ERROR:", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(r.Reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(FilesIn(dir_.Path()), 0u);
  }
}

// An older file of the same name stays whole until the new one is done.
TEST_F(GdiPngExportTest, AnOlderFileIsReplacedOnlyByAWholeOne) {
  Page page;
  page.WidthMM = 40;
  page.LengthMM = 30;
  const std::string path = dir_ / "kept.png";
  ASSERT_EQ(Export({page}, path, 96), 1);
  const std::string before = testing::ReadFile(path);
  Page tooWide = page;
  tooWide.WidthMM = 5000;
  EXPECT_THROW(Export({page, tooWide}, path, 254), KolvexError);
  EXPECT_EQ(testing::ReadFile(path), before);
  page.Items.push_back(RectItem{{1, 1, 10, 10}, Pen(psClear), true, clBlack});
  ASSERT_EQ(Export({page}, path, 96), 1);
  EXPECT_NE(testing::ReadFile(path), before);
  EXPECT_EQ(FilesIn(dir_.Path()), 1u);
}

}  // namespace
}  // namespace kolvex
