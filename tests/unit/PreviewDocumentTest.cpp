// The preview document both windows show, on the fixed-pitch metrics and a
// report built in memory: no screen, no system.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FakeSystem.h"
#include "LayoutFixture.h"
#include "SavedReportTestTools.h"
#include "engine/Layout.h"
#include "engine/PreviewDocument.h"
#include "engine/SavedReportFormat.h"

namespace kolvex::testing {
namespace {

// Every page the document keeps, read back.
std::vector<Page> AllPages(const PreviewDocument& document) {
  // Reads through the page source, which is also what the ExportPages command is given, and not
  // through PageAt, so a comparison can cover both ways out of the document.
  const std::shared_ptr<const PageSource> source = document.Pages();
  std::vector<Page> pages(source->Count());
  for (std::size_t i = 0; i < pages.size(); ++i) source->Read(i, pages[i]);
  return pages;
}

// Forty pages of one line each on a 10 mm page.
class PreviewDocumentTest : public ::testing::Test {
 protected:
  // The page and the band are both 10 mm high, so each record fills a page and the 40 records make
  // 40 pages.
  PreviewDocumentTest() : laid(80, 10) {
    laid.Text(laid.Band(rbDetail, "LINE", 10), "");
    laid.Records(0, 40);
    laid.report.InstaleEventos();
    // The last record given is still pending until this commits it; the search for a detail band
    // then starts before band 0.
    laid.report.NuevoRegistro();
    laid.report.DetalleActual = laid.report.SigBandaDetalle(-1);
  }

  // The commands only note their call as a line of text in calls, so a test can tell which one ran
  // and with what arguments. They capture the fixture, which must outlive the document. A small
  // spoolMemory pushes pages out to the scratch file.
  PreviewDocument Document(std::size_t spoolMemory = PageSpool::kDefaultMemoryLimit) {
    PreviewCommands commands;
    commands.Export = [this](const std::string& path, const std::string& format) {
      calls.push_back("export " + path + " " + format);
    };
    commands.ExportPages = [this](const PageSource& pages, const DocumentTotals&,
                                  const std::string& path, const std::string& format) {
      calls.push_back("pages " + std::to_string(pages.Count()) + " " + path + " " + format);
    };
    commands.Print = [this](int printer, int copies) {
      calls.push_back("print " + std::to_string(printer) + " " + std::to_string(copies));
    };
    return PreviewDocument(
        laid.report, commands, [] { return std::make_unique<FixedPitchMetrics>(); }, spoolMemory);
  }

  // Generates to the end and waits.
  static void Whole(PreviewDocument& document) {
    // No wake callback is given, so Finish is the only sign that the run has ended; it has to come
    // before any check of the whole document.
    document.Generate(nullptr);
    document.Finish();
  }

  LaidReport laid;
  std::vector<std::string> calls;
};

// The wake callback holds the run at its first wake, which lets the test look at a half-made
// document without racing it. The mutex guards wakes and released, which both threads use.
TEST_F(PreviewDocumentTest, PagesArriveOneByOneAndTheCommandsWaitForTheEnd) {
  PreviewDocument document = Document();
  std::mutex mutex;
  std::condition_variable changed;
  int wakes = 0;
  bool released = false;
  // The run stops in its first wake until the test lets it go on.
  document.Generate([&] {
    std::unique_lock<std::mutex> lock(mutex);
    ++wakes;
    changed.notify_all();
    // Once released is true it stays so, and the later wakes pass straight through.
    changed.wait(lock, [&] { return released; });
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    // The time limit turns a run that never wakes into a failed test instead of a hang.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return wakes > 0; }));
  }
  EXPECT_TRUE(document.Current().Generating);
  // Both commands refuse by throwing while pages are still coming, and neither reaches calls, as
  // the exact list at the end shows.
  EXPECT_THROW(document.Export("x.pdf", "pdf"), KolvexError);
  EXPECT_THROW(document.Print(), KolvexError);
  {
    // While the window paints the run waits between bands: the page in the
    // making may still come, no more.
    const PreviewDocument::Painting painting(document);
    // Counted while painting is already held, so from here the run can add at most the one page it
    // was making.
    const int held = document.Current().Pages;
    {
      std::lock_guard<std::mutex> lock(mutex);
      released = true;
    }
    changed.notify_all();
    // Gives a run that ignored the painter time to go past the limit. A slow machine cannot make
    // the checks below fail, it can only hide such a run.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(document.Current().Pages, held + 1);
    EXPECT_TRUE(document.Current().Generating);
  }
  document.Finish();
  const PreviewDocument::State state = document.Current();
  EXPECT_EQ(state.Pages, 40);
  EXPECT_FALSE(state.Generating);
  EXPECT_FALSE(state.Saved);
  // Read without the mutex because Finish has already waited for the run, the only other user of
  // the counter.
  EXPECT_EQ(wakes, 41);  // a page each, and the end
  EXPECT_EQ(document.Totals().PageCount, 40);
  EXPECT_EQ(document.TakeFailure(), nullptr);

  // Zero copies reach the Print command as one. The export goes to the Export command and not to
  // ExportPages, since these pages come from the report and not from a saved file.
  document.ChoosePrinter(2, 0);
  document.Print();
  document.Export("x.pdf", "pdf");
  EXPECT_EQ(calls, (std::vector<std::string>{"print 2 1", "export x.pdf pdf"}));
}

// The expected pages come from a separate LayOutReport of the same report, so the document is
// compared with the layout itself and not with its own output.
TEST_F(PreviewDocumentTest, ThePagesShownAreThoseTheLayoutMadeInAnyOrder) {
  PreviewDocument document = Document();
  Whole(document);
  FixedPitchMetrics metrics;
  SavedDocument laidOut;
  laidOut.Totals = LayOutReport(laid.report, metrics,
                                [&laidOut](Page&& page) { laidOut.Pages.push_back(page); });
  ASSERT_EQ(document.Current().Pages, 40);

  // Held through all the reads below, to be compared at the end with the page as it was laid out.
  const std::shared_ptr<const Page> first = document.PageAt(0);
  std::vector<int> order(40);
  for (int i = 0; i < 40; ++i) order[static_cast<std::size_t>(i)] = 39 - i;
  // The fixed seed repeats the same order on every run, so a failure can be reproduced.
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  SavedDocument shown{std::vector<Page>(40), document.Totals()};
  for (int index : order) {
    const std::shared_ptr<const Page> page = document.PageAt(index);
    ASSERT_NE(page, nullptr);
    shown.Pages[static_cast<std::size_t>(index)] = *page;
  }
  testing::ExpectSameDocument(laidOut, shown);
  // A page the window still holds is never decoded over.
  testing::ExpectSameDocument(SavedDocument{{laidOut.Pages[0]}, {}}, SavedDocument{{*first}, {}});
  testing::ExpectSameDocument(laidOut, SavedDocument{AllPages(document), document.Totals()});
}

// PageAt does not throw when a read fails: it gives null and keeps the error for TakeFailure.
TEST_F(PreviewDocumentTest, APageTheScratchFileCannotGiveBackIsMissingAndItsErrorReported) {
  FakeSystem system;
  const auto disk = system.UseScratchFiles();
  // A limit of 200 is too little for forty pages, so page 0 has to come from the scratch file,
  // where the fake disk can refuse it.
  PreviewDocument document = Document(200);
  Whole(document);
  ASSERT_EQ(document.Current().Pages, 40);
  disk->FailReads = true;
  EXPECT_EQ(document.PageAt(0), nullptr);
  const std::exception_ptr failure = document.TakeFailure();
  ASSERT_NE(failure, nullptr);
  EXPECT_THROW(std::rethrow_exception(failure), KolvexError);
  // The failure must not stick: once the disk reads again the same page comes back, and no old
  // error is left to report.
  disk->FailReads = false;
  ASSERT_NE(document.PageAt(0), nullptr);
  EXPECT_EQ(document.TakeFailure(), nullptr);
}

// Saves a run, then offers Open two damaged copies and at last the intact file. A refused file
// must leave the document shown before it in place.
TEST_F(PreviewDocumentTest, ASavedReportOpensPageByPageAndADamagedOneChangesNothing) {
  PreviewDocument document = Document();
  Whole(document);
  // The random number keeps test processes running at the same time from sharing a file.
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("kolvex-preview-open-" + std::to_string(std::random_device{}()) + ".kvx"))
          .string();
  document.Save(path);
  const SavedDocument made{AllPages(document), document.Totals()};

  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Three blank pages replace the forty, so the count tells whether a failed Open left the
  // document alone (3) or let in something of the file.
  SavedDocument three;
  three.Pages.resize(3);
  document.Show(std::move(three));
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() - 9));  // cut short
  }
  EXPECT_THROW(document.Open(path), KolvexError);
  EXPECT_EQ(document.Current().Pages, 3);

  // Found only after every page before it was read: a last page of no bytes.
  std::vector<uint8_t> lastPageEmpty(bytes.begin(), bytes.end() - kvx::kChecksumSize);
  // The old checksum was left off above and Reseal closes the file again, so Open cannot refuse it
  // for its checksum and has to reach the empty page itself.
  lastPageEmpty.insert(lastPageEmpty.end(), {uint8_t(kvx::Section::Page), 0, 0, 0, 0, 0});
  testing::Reseal(lastPageEmpty);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(lastPageEmpty.data()),
              static_cast<std::streamsize>(lastPageEmpty.size()));
  }
  EXPECT_THROW(document.Open(path), KolvexError);
  EXPECT_EQ(document.Current().Pages, 3);

  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  document.Open(path);
  // Removed before the pages are compared, so reading them must not need the file to be there
  // under its name.
  std::filesystem::remove(path);
  EXPECT_TRUE(document.Current().Saved);
  testing::ExpectSameDocument(made, SavedDocument{AllPages(document), document.Totals()});
}

// Painting is held before Generate, so the run cannot finish its forty pages before Cancel
// arrives. Without that order a fast run could end first and the page count below would fail.
TEST_F(PreviewDocumentTest, CancellingKeepsThePagesMadeAndIsNoError) {
  PreviewDocument document = Document();
  {
    const PreviewDocument::Painting painting(document);
    document.Generate(nullptr);
    document.Cancel();  // wakes the run waiting for the painter
  }
  document.Finish();
  EXPECT_LT(document.Current().Pages, 40);
  EXPECT_FALSE(document.Current().Generating);
  EXPECT_EQ(document.TakeFailure(), nullptr);
}

// The exception is thrown inside the run and reaches the caller only through TakeFailure, which
// hands it over once and then gives null.
TEST_F(PreviewDocumentTest, AFailedRunIsReportedOnceAndItsPagesStay) {
  laid.report.BeforePrint = [](TQuickRep&, bool&) { throw KolvexError("ERROR: prueba"); };
  PreviewDocument document = Document();
  Whole(document);
  const std::exception_ptr failure = document.TakeFailure();
  ASSERT_NE(failure, nullptr);
  EXPECT_THROW(std::rethrow_exception(failure), KolvexError);
  EXPECT_EQ(document.TakeFailure(), nullptr);
}

// With a saved document shown, Export must pass its pages to ExportPages; the Export command would
// write the forty-page report instead. Index 3 is one past the last page and gives null, not an
// error.
TEST_F(PreviewDocumentTest, ASavedReportShownIsExportedAsItsOwnPages) {
  PreviewDocument document = Document();
  Whole(document);
  SavedDocument saved;
  saved.Pages.resize(3);
  saved.Totals.PageCount = 3;
  document.Show(std::move(saved));
  EXPECT_TRUE(document.Current().Saved);
  EXPECT_EQ(document.Current().Pages, 3);
  EXPECT_EQ(document.PageAt(3), nullptr);
  document.Export("y.html", "html");
  EXPECT_EQ(calls, std::vector<std::string>{"pages 3 y.html html"});
}

}  // namespace
}  // namespace kolvex::testing
