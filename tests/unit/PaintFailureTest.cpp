/*
 * Checks that an export that fails throws a KolvexError and leaves the directory as it was, and
 * that one that succeeds replaces the old file. Each exporter is wrapped in a function with one
 * common signature, and value-parameterized suites run the same tests over an array of them. The
 * PDF and PNG exporters go through the tests of the first suite; the second suite takes those two
 * and the HTML and XLSX writers through a shared check on paths that cannot be written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "PictureFixtures.h"
#include "XlsxOracle.h"
#include "XlsxTestTools.h"
#include "engine/KolvexError.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PdfExport.h"
#include "platform/posix/PngExport.h"
#include "render/HtmlExport.h"
#include "render/XlsxWorkbookWriter.h"

namespace kolvex {
namespace {

using Exporter =
    std::function<int(const std::vector<Page>&, PangoTextMetrics&, const std::string&)>;

struct FormatCase {
  const char* Name;
  Exporter Export;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase; without it a failing case is printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.Name; }

// kWriters copies the entries of this array by index, so it must be defined, and with that
// initialized, above kWriters.
const FormatCase kFormats[] = {
    {"Pdf", [](const std::vector<Page>& pages, PangoTextMetrics& fonts,
               const std::string& path) { return ExportPdf(PageList(pages), {}, fonts, path); }},
    {"Png",
     [](const std::vector<Page>& pages, PangoTextMetrics& fonts, const std::string& path) {
       return ExportPng(PageList(pages), {}, fonts, path, 72);
     }},
};

std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    names.push_back(entry.path().lexically_relative(dir).string());
  // Directory iteration has no set order; sorting lets the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A page whose picture turns out not to decode when it is drawn.
Page PageWithBrokenPicture() {
  auto picture = std::make_shared<TPicture>();
  picture->Format = PictureFormat::Bitmap;
  picture->Bytes = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'};
  picture->Width = picture->Height = 10;
  Page page;
  page.Items.push_back(ImageItem{{10, 10, 20, 20}, {10, 10, 20, 20}, picture});
  return page;
}

class PaintFailureTest : public ::testing::TestWithParam<FormatCase> {
 protected:
  // Runs the export, which must fail with a text that holds `error`.
  void ExpectFailure(const std::vector<Page>& pages, const std::string& path, const char* error) {
    try {
      GetParam().Export(pages, fonts_, path);
      ADD_FAILURE() << "exported to " << path;
    } catch (const KolvexError& e) {
      EXPECT_NE(std::string(e.what()).find(error), std::string::npos) << e.what();
    }
  }

  testing::TempDir dir_;
  PangoTextMetrics fonts_;
};

TEST_P(PaintFailureTest, ADirectoryThatCannotTakeTheFileIsAClearError) {
  testing::WriteBytes(dir_ / "file", {'x'});
  ExpectFailure({Page{}}, dir_ / "missing/out", "ERROR: No se puede crear el archivo");
  ExpectFailure({Page{}}, dir_ / "file/out", "ERROR: No se puede crear el archivo");
  EXPECT_EQ(FilesIn(dir_.Path()), std::vector<std::string>{"file"});
}

TEST_P(PaintFailureTest, AFailedExportLeavesTheOldFileWholeAndNoPartialOne) {
  std::string path = dir_ / "out";
  testing::WriteBytes(path, {'o', 'l', 'd'});
  // The broken page comes second, after one that draws. For PNG the first page takes the name out
  // itself, so it may not replace the old file until the later pages are done.
  ExpectFailure({Page{}, PageWithBrokenPicture(), Page{}}, path, "ERROR:");
  EXPECT_EQ(Contents(path), "old");
  EXPECT_EQ(FilesIn(dir_.Path()), std::vector<std::string>{"out"});
}

TEST_P(PaintFailureTest, PaperWithoutASurfaceIsRefused) {
  // NaN makes every ordered comparison false, so a test for width <= 0 alone would let it through.
  // At the other end, 1e7 mm is ten kilometres of paper.
  for (auto [width, length] :
       {std::pair{0.0, 297.0}, {210.0, -1.0}, {210.0, 1e7}, {std::nan(""), 297.0}}) {
    Page page;
    page.WidthMM = width;
    page.LengthMM = length;
    ExpectFailure({page}, dir_ / "out", "ERROR: Tamano de pagina no valido");
  }
  ExpectFailure({}, dir_ / "out", "ERROR: El reporte no tiene paginas");
  EXPECT_TRUE(FilesIn(dir_.Path()).empty());
}

TEST_P(PaintFailureTest, ASuccessfulExportReplacesTheOldFile) {
  std::string path = dir_ / "out";
  testing::WriteBytes(path, {'o', 'l', 'd'});
  EXPECT_EQ(GetParam().Export({Page{}}, fonts_, path), 1);
  EXPECT_NE(Contents(path), "old");
  // Contents gives an empty string for a missing file, so it is this listing that shows the new
  // file is there.
  EXPECT_EQ(FilesIn(dir_.Path()), std::vector<std::string>{"out"});
}

INSTANTIATE_TEST_SUITE_P(Formats, PaintFailureTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.Name); });

// Every writer of a file, the painted ones and the portable ones: a path that
// cannot be written is an error, and neither the file nor a temporary is left.
const FormatCase kWriters[] = {
    kFormats[0],
    kFormats[1],
    {"Html", [](const std::vector<Page>& pages, PangoTextMetrics&,
                const std::string& path) { return ExportHtml(PageList(pages), {}, path); }},
    {"Xlsx",
     [](const std::vector<Page>& pages, PangoTextMetrics&, const std::string& path) {
       return ExportXlsxWorkbook(PageList(pages), {}, path, "");
     }},
    // libxlsxwriter, the spreadsheet writer ours is held to.
    {"XlsxLibxlsxwriter",
     [](const std::vector<Page>& pages, PangoTextMetrics&, const std::string& path) {
       return ExportXlsx(PageList(pages), {}, path, "");
     }},
};

// A separate suite name lets kWriters have its own instantiation, while the tests written for
// PaintFailureTest still run on kFormats alone.
class FileWriterFailureTest : public PaintFailureTest {};

TEST_P(FileWriterFailureTest, FailuresLeaveNoFileBehind) {
  const std::string paths[] = {dir_ / "missing/out", dir_.Path().string()};
  for (const std::string& path : paths) {
    EXPECT_THROW(
        try {
          GetParam().Export(testing::TwoPageTable({"Pan"}), fonts_, path);
        } catch (const KolvexError& e) {
          // rfind with position 0 looks only at the start, so a result of 0 means the text begins
          // with ERROR:. The rethrow then lets EXPECT_THROW see the exception.
          EXPECT_EQ(std::string(e.what()).rfind("ERROR:", 0), 0u);
          throw;
        },
        KolvexError)
        << path;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
  // When the target is the directory itself, a temporary named after it would lie beside it in the
  // parent, outside the check above. For a directory abc the search is for names that begin with
  // abc.tmp-.
  const std::string temporary = dir_.Path().filename().string() + ".tmp-";
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path().parent_path()))
    EXPECT_NE(entry.path().filename().string().rfind(temporary, 0), 0u) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Writers, FileWriterFailureTest, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kolvex
