/*
 * Checks that a report saved as bytes or as a file loads back with the same pages, items and
 * totals. The in-memory tests pass sample documents through EncodeReport and DecodeReport, compare
 * every double by its bits, and look inside the encoded bytes for shared pictures, string order
 * and size. The file tests do the same through SaveReport and LoadReport inside a temporary
 * directory, then list that directory to see what a save left behind. The last ones change, cut or
 * remove the file and expect a KolvexError.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "SavedReportTestTools.h"
#include "engine/KolvexError.h"
#include "engine/SavedReport.h"
#include "engine/SavedReportBytes.h"
#include "engine/SavedReportFormat.h"

namespace kolvex {
namespace {

using testing::CountTextItems;
using testing::EveryKindDocument;
using testing::ExpectSameDocument;
using testing::FieldCount;
using testing::Listing;

SavedDocument RoundTrip(const SavedDocument& document) {
  return DecodeReport(EncodeReport(PageList(document.Pages), document.Totals));
}

struct DocumentCase {
  const char* name;
  SavedDocument (*make)();
};

TEST(SavedReportTest, DocumentsComeBackFieldByFieldAndBitForBit) {
  const DocumentCase cases[] = {
      {"every item kind", EveryKindDocument},
      {"no pages, totals unknown", [] { return SavedDocument{}; }},
      {"one blank page",
       [] {
         // Totals are given as details then pages, so this stands for no detail rows and one page.
         return SavedDocument{{Page{}}, {0, 1}};
       }},
      {"a short listing", [] { return Listing(3); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SavedDocument document = c.make();
    ExpectSameDocument(document, RoundTrip(document));
  }
}

// A field added to a page struct must be added to the format too, or saving
// would drop it without a word.
TEST(SavedReportTest, PageStructsHoldOnlyFieldsTheFormatStores) {
  // FieldCount comes from the struct itself, while the stored number is written by hand. When a
  // struct grows the two differ and the test fails until someone has extended the format and
  // raised the number here. The comparison helpers in the test tools need the new field too, or a
  // round trip would not look at it.
  const struct {
    const char* type;
    std::size_t fields, stored;
  } cases[] = {
      {"PageRect", FieldCount<PageRect>(), 4},
      {"PageFont", FieldCount<PageFont>(), 3},
      {"TextItem", FieldCount<TextItem>(), 8},
      {"PenSpec", FieldCount<PenSpec>(), 3},
      {"LineItem", FieldCount<LineItem>(), 5},
      {"RectItem", FieldCount<RectItem>(), 4},
      {"EllipseItem", FieldCount<EllipseItem>(), 4},
      {"ImageItem", FieldCount<ImageItem>(), 3},
      {"BarsItem", FieldCount<BarsItem>(), 4},
      {"BarsGrid", FieldCount<BarsGrid>(), 8},
      {"BarsText", FieldCount<BarsText>(), 2},
      {"TPicture", FieldCount<TPicture>(), 4},
      {"Page", FieldCount<Page>(), 3},
      {"DocumentTotals", FieldCount<DocumentTotals>(), 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.fields, c.stored) << c.type
                                  << " has fields that the saved-report format does not store";
  }
}

TEST(SavedReportTest, SharedPicturesAreStoredOnceAndComeBackShared) {
  const SavedDocument document = EveryKindDocument();
  const std::vector<uint8_t> file = EncodeReport(PageList(document.Pages), document.Totals);

  // Items 6 and 7 of page 0 and items 0 to 3 of page 2 are the images in EveryKindDocument, so
  // adding an item before them there breaks these indexes.
  const auto& bitmap = std::get<ImageItem>(document.Pages[0].Items[6]).Picture->Bytes;
  // The sample itself must share one picture object between the two pages, otherwise the checks
  // below would prove nothing about sharing.
  ASSERT_EQ(std::get<ImageItem>(document.Pages[2].Items[0]).Picture.get(),
            std::get<ImageItem>(document.Pages[0].Items[6]).Picture.get());
  // This finds the picture only because its bytes stand in the file unchanged and in one run. The
  // second search starts one byte further on, so it would report another copy anywhere later in
  // the file.
  const auto first = std::search(file.begin(), file.end(), bitmap.begin(), bitmap.end());
  ASSERT_NE(first, file.end());
  EXPECT_EQ(std::search(first + 1, file.end(), bitmap.begin(), bitmap.end()), file.end())
      << "the shared picture is stored twice";

  const SavedDocument loaded = DecodeReport(file);
  auto picture = [&](std::size_t page, std::size_t item) {
    return std::get<ImageItem>(loaded.Pages[page].Items[item]).Picture.get();
  };
  EXPECT_EQ(picture(0, 6), picture(2, 0));
  EXPECT_NE(picture(0, 6), picture(0, 7));
  EXPECT_NE(picture(2, 1), picture(2, 2));
  // An image item without a picture must come back without one, not with an empty picture.
  EXPECT_EQ(picture(2, 3), nullptr);
}

// The same pages always give the same bytes, and nothing the format stores is
// lost on the way back.
TEST(SavedReportTest, EncodingIsStableThroughALoad) {
  const SavedDocument document = EveryKindDocument();
  const std::vector<uint8_t> file = EncodeReport(PageList(document.Pages), document.Totals);
  EXPECT_EQ(file, EncodeReport(PageList(document.Pages), document.Totals));
  const SavedDocument loaded = DecodeReport(file);
  // Encoding the loaded document again catches a loss that the field comparison might not look at,
  // and it also shows that load order does not disturb the order of the tables.
  EXPECT_EQ(file, EncodeReport(PageList(loaded.Pages), loaded.Totals));
}

TEST(SavedReportTest, LongListingRoundTripsCompactly) {
  const SavedDocument document = Listing(2000);
  const std::vector<uint8_t> file = EncodeReport(PageList(document.Pages), document.Totals);
  ExpectSameDocument(document, DecodeReport(file));

  std::size_t textBytes = 0;
  for (const Page& page : document.Pages) {
    for (const PageItem& item : page.Items) {
      if (auto* text = std::get_if<TextItem>(&item)) textBytes += text->Text.size();
    }
  }
  const std::size_t texts = CountTextItems(document.Pages);
  // The whole file is divided by the texts, so lines, page data and tables count too. Each page
  // has 2 heading texts and 60 rows of 3 cells, 182 in all, which makes 364000 texts for 2000
  // pages.
  const double perText = static_cast<double>(file.size()) / static_cast<double>(texts);
  std::cout << "2000 pages, " << texts << " text items (" << textBytes
            << " bytes of text): " << file.size() << " bytes, " << perText << " per text item\n";
  ::testing::Test::RecordProperty("bytes_per_text_item", std::to_string(perText));
  // Six lengths, a font, a colour and a string per text; stored raw they
  // would take over 60 bytes before the text itself.
  EXPECT_LT(perText, 24.0);
}

// The strings table lists the most used first, so they take one-byte
// indexes; strings used as often keep the order they first came in, so the
// same pages always give the same bytes. Past the size a table is handed on
// in, and past a block of kept text, nothing changes.
TEST(SavedReportTest, StringsAreListedByUseThenByFirstUse) {
  const std::string longText(300000, 'x');  // a block of its own
  // Here "b" is used three times as text and once more as the font of each item, "a" twice, and
  // the others once. The expected order is therefore b, a, then y, x, c, the long text and the
  // numbered strings as they came.
  std::vector<std::string> texts = {"y", "x", "c", "a", "b", "a", "b", "b", longText};
  for (int i = 0; i < 20000; ++i) texts.push_back("distinto " + std::to_string(i));
  Page page;
  for (const std::string& text : texts) {
    TextItem item;
    item.Text = text;
    item.Font.Family = "b";  // a use of "b" as well
    page.Items.push_back(item);
  }
  const std::vector<Page> pages = {page};
  const std::vector<uint8_t> file = EncodeReport(PageList(pages), {});

  ByteReader body(std::span<const uint8_t>(file).subspan(kvx::kHeaderSize));
  std::vector<std::string> listed;
  // The body is a run of sections, each a tag followed by a framed block. Reading the frame before
  // testing the tag is what moves past a section that isn't wanted. The loop ends once strings are
  // found, so the checksum at the end of the file is not taken for another section.
  while (listed.empty() && !body.AtEnd()) {
    const uint64_t tag = body.Varint();
    ByteReader section = body.Framed();
    if (tag != static_cast<uint64_t>(kvx::Section::Strings)) continue;
    for (std::size_t n = section.Count(1); n > 0; --n) {
      // Each string is stored as its length and then its bytes, so the inner read must come first.
      const std::span<const uint8_t> bytes = section.Raw(section.Varint());
      listed.emplace_back(bytes.begin(), bytes.end());
    }
    EXPECT_TRUE(section.AtEnd());
  }
  // The range built below takes six entries, so a shorter list has to stop the test here.
  ASSERT_GE(listed.size(), 6u);
  const std::vector<std::string> first(listed.begin(), listed.begin() + 6);
  EXPECT_EQ(first, (std::vector<std::string>{"b", "a", "y", "x", "c", longText}));
  EXPECT_EQ(listed.size(), 6u + 20000u);
  EXPECT_EQ(listed[6], "distinto 0");
  ExpectSameDocument(SavedDocument{pages, {}}, DecodeReport(file));
}

// Gives each test a new directory of its own, removed with all its contents afterwards, so that
// Entries shows just what that test left there.
class SavedReportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvx-XXXXXX").string();
    // mkdtemp creates the directory and writes the chosen name over the X characters in the
    // buffer, so pattern holds the real path only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted to be compared with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path dir_;
};

TEST_F(SavedReportFileTest, SavedFileLoadsAsItWasAndReplacesAnOlderOne) {
  const std::string path = (dir_ / "informe.kvx").string();
  // Listing gives equal documents on each call, so the pages of one and the totals of the other
  // belong together. Both temporaries live until SaveReport returns.
  SaveReport(PageList(Listing(2).Pages), Listing(2).Totals, path);
  const SavedDocument document = EveryKindDocument();
  SaveReport(PageList(document.Pages), document.Totals, path);

  ExpectSameDocument(document, LoadReport(path));
  EXPECT_EQ(Entries(), std::vector<std::string>{"informe.kvx"}) << "a temporary file was left";
}

TEST_F(SavedReportFileTest, FailedSaveLeavesNoFileBehind) {
  const SavedDocument document = EveryKindDocument();
  // A directory where the file should go: the rename fails.
  std::filesystem::create_directory(dir_ / "taken.kvx");
  EXPECT_THROW(SaveReport(PageList(document.Pages), document.Totals, (dir_ / "taken.kvx").string()),
               KolvexError);
  // Here the parent directory does not exist, so the save can't even create its output next to the
  // target.
  EXPECT_THROW(
      SaveReport(PageList(document.Pages), document.Totals, (dir_ / "none" / "x.kvx").string()),
      KolvexError);
  EXPECT_EQ(Entries(), std::vector<std::string>{"taken.kvx"});
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "taken.kvx"));

  std::ostringstream broken;
  // A stream in a bad state ignores writes without throwing by default, so SaveReport has to look
  // at the state itself to report the failure.
  broken.setstate(std::ios::badbit);
  EXPECT_THROW(SaveReport(PageList(document.Pages), document.Totals, broken), KolvexError);
}

TEST_F(SavedReportFileTest, AFileThatHappensToHaveTheTemporaryNameIsLeftAlone) {
  const std::string path = (dir_ / "informe.kvx").string();
  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // the save starts.
  std::ofstream(path + ".tmp") << "de otro programa";
  const SavedDocument document = EveryKindDocument();
  SaveReport(PageList(document.Pages), document.Totals, path);
  ExpectSameDocument(document, LoadReport(path));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"informe.kvx", "informe.kvx.tmp"}));
  std::ifstream other(path + ".tmp");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "de otro programa");
}

// Many pages, one of them longer than the reader's buffer, and a picture
// longer than it: the file is read in many pieces.
SavedDocument ManyPieces() {
  // The result has 40 listing pages, 3 pages put in at index 3 and the long page at index 20, 44
  // in all. Totals keep the listing's 2400 details and 40 pages, which is fine here because totals
  // are stored as given.
  SavedDocument document = Listing(40);
  const SavedDocument every = EveryKindDocument();
  document.Pages.insert(document.Pages.begin() + 3, every.Pages.begin(), every.Pages.end());
  Page longPage;
  auto picture = std::make_shared<TPicture>();
  picture->Format = PictureFormat::Jpeg;
  picture->Width = 300;
  picture->Height = 200;
  for (int i = 0; i < 200000; ++i) picture->Bytes.push_back(static_cast<uint8_t>(i * 31));
  longPage.Items.push_back(ImageItem{{1, 2, 3, 4}, {1, 2, 3, 4}, picture});
  for (int i = 0; i < 20000; ++i) {
    longPage.Items.push_back(LineItem{10, 0.25 * i, 200, 0.25 * i + 0.125, {}});
  }
  document.Pages.insert(document.Pages.begin() + 20, longPage);
  return document;
}

TEST_F(SavedReportFileTest, AFileReadsAsItsBytesDoInMemory) {
  const SavedDocument document = ManyPieces();
  const std::vector<uint8_t> bytes = EncodeReport(PageList(document.Pages), document.Totals);
  // The limit is 262144 bytes. If the sample ever shrank below it, the test would no longer cover
  // reads that cross from one piece to the next.
  ASSERT_GT(bytes.size(), std::size_t{4} << 16) << "the file fits in a few of the reader's pieces";
  const std::string path = (dir_ / "largo.kvx").string();
  SaveReport(PageList(document.Pages), document.Totals, path);

  const SavedDocument inMemory = DecodeReport(bytes);
  ExpectSameDocument(document, inMemory);
  SavedDocument fromFile;
  // This overload hands over each page as it is read and returns the totals at the end, so the
  // document is put together here from both.
  fromFile.Totals =
      LoadReport(path, [&](Page&& page) { fromFile.Pages.push_back(std::move(page)); });
  ExpectSameDocument(inMemory, fromFile);
}

// Another program rewrites the file while its pages are handed on: the
// second pass finds bytes other than those the first checked.
TEST_F(SavedReportFileTest, AFileChangedWhileReadIsRefused) {
  const SavedDocument document = ManyPieces();
  const std::string path = (dir_ / "cambia.kvx").string();
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"a byte rewritten near the end",
       [&] {
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         // The checksum takes the last few bytes, so 100 bytes from the end is still report data.
         // Reading moves the position on, hence the second seek before writing. Flipping one bit
         // makes sure the byte really differs.
         file.seekg(-100, std::ios::end);
         const char was = static_cast<char>(file.get());
         file.seekp(-100, std::ios::end);
         file.put(static_cast<char>(was ^ 0x20));
       }},
      {"cut to half",
       [&] { std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is saved afresh for each case, since the case before has damaged it.
    SaveReport(PageList(document.Pages), document.Totals, path);
    std::size_t taken = 0;
    try {
      LoadReport(path, [&](Page&&) {
        // The change runs once, when the first page arrives, which is after the first pass has
        // accepted the file.
        if (taken++ == 0) c.change();
      });
      ADD_FAILURE() << "loaded";
    } catch (const KolvexError& e) {
      EXPECT_STREQ(e.what(),
                   "ERROR: El informe guardado esta incompleto o corrupto (la suma de control no "
                   "coincide)");
    }
    // Shows that the change did run. It also means that a caller taking pages one by one may
    // already hold some when the load throws, and must then discard them.
    EXPECT_GT(taken, 0u);
  }
}

TEST_F(SavedReportFileTest, UnreadablePathsAreRefused) {
  const SavedDocument document = EveryKindDocument();
  const std::vector<uint8_t> file = EncodeReport(PageList(document.Pages), document.Totals);
  const std::string cut = (dir_ / "cut.kvx").string();
  std::ofstream(cut, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()),
             static_cast<std::streamsize>(file.size() / 2));

  // One path does not exist, one is a directory and one is a report cut to half its bytes.
  for (const std::string& path : {(dir_ / "missing.kvx").string(), dir_.string(), cut}) {
    SCOPED_TRACE(path);
    try {
      LoadReport(path);
      ADD_FAILURE() << "loaded";
    } catch (const KolvexError& e) {
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix.
      EXPECT_EQ(std::string(e.what()).rfind("ERROR: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace kolvex
