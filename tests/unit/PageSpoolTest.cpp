// The page spool on a small memory limit and the fake disk of FakeSystem.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "FakeSystem.h"
#include "SavedReportTestTools.h"
#include "engine/PageSpool.h"

namespace kolvex {
namespace {

using testing::ExpectSameDocument;
using testing::Listing;

void ExpectSamePage(const Page& expected, const Page& actual) {
  ExpectSameDocument(SavedDocument{{expected}, {}}, SavedDocument{{actual}, {}});
}

// Pages of the listing with a picture shared by all and the page's number.
std::vector<Page> Pages(int count) {
  std::vector<Page> pages = Listing(count).Pages;
  auto logo = std::make_shared<TPicture>();
  logo->Bytes.assign(5000, 0x7E);
  // All pages hold the same shared_ptr, so the 5000 bytes exist once in memory however many pages
  // there are.
  for (Page& page : pages) page.Items.push_back(ImageItem{{5, 5, 20, 10}, {5, 5, 20, 10}, logo});
  return pages;
}

TEST(PageSpoolTest, PagesPastTheLimitMoveToAScratchFileAndComeBackInAnyOrder) {
  FakeSystem system;
  const auto disk = system.UseScratchFiles();
  const std::vector<Page> pages = Pages(60);
  PageSpool spool(20'000);
  for (const Page& page : pages) spool.Append(page);
  ASSERT_EQ(spool.Count(), pages.size());

  const PageSpool::Usage usage = spool.Measure();
  EXPECT_TRUE(usage.InScratchFile);
  EXPECT_EQ(disk->FilesOpened, 1);
  // More than half of the encoded bytes must have left memory. The upper bound is not an equality,
  // since the last bytes may still wait in memory.
  EXPECT_GT(disk->BytesHeld, usage.EncodedBytes / 2);
  EXPECT_LE(disk->BytesHeld, usage.EncodedBytes);

  std::vector<std::size_t> order(pages.size());
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(12));
  // One Page is reused for all the reads, so Read has to replace what the previous page left in
  // it.
  Page page;
  for (std::size_t index : order) {
    SCOPED_TRACE("page " + std::to_string(index));
    spool.Read(index, page);
    ExpectSamePage(pages[index], page);
  }
  EXPECT_THROW(spool.Read(pages.size(), page), KolvexError);
}

TEST(PageSpoolTest, WithoutAScratchFileThePagesStayInMemory) {
  FakeSystem system;
  // Services with nothing filled in offer no scratch file, so the limit of 1000 cannot make the
  // pages leave memory.
  system.Install(SystemServices{});
  const std::vector<Page> pages = Pages(30);
  PageSpool spool(1000);
  for (const Page& page : pages) spool.Append(page);
  EXPECT_FALSE(spool.Measure().InScratchFile);
  Page page;
  spool.Read(17, page);
  ExpectSamePage(pages[17], page);
}

TEST(PageSpoolTest, AFullDiskIsAnErrorThatLosesNoPage) {
  FakeSystem system;
  const auto disk = system.UseScratchFiles(50'000);
  const std::vector<Page> pages = Pages(80);
  PageSpool spool(10'000);
  // Counts only the calls that returned. If 20 return and the 21st throws, this stays at 20 while
  // the spool holds 21 pages.
  std::size_t appended = 0;
  try {
    for (const Page& page : pages) {
      spool.Append(page);
      ++appended;
    }
    FAIL() << "the disk never filled";
  } catch (const KolvexError& error) {
    EXPECT_NE(std::string(error.what()).find("archivo temporal de las paginas en /fake"),
              std::string::npos)
        << error.what();
  }
  // The page that met the full disk is kept with every page before it.
  ASSERT_EQ(spool.Count(), appended + 1);
  Page page;
  for (std::size_t i = 0; i < spool.Count(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i));
    spool.Read(i, page);
    ExpectSamePage(pages[i], page);
  }
  // Room again: the bytes that waited are written where they belong.
  disk->Capacity = std::numeric_limits<std::size_t>::max();
  // Starts from Count and not from appended: the page whose Append threw is already held, and
  // adding it again would shift the later pages by one.
  for (std::size_t i = spool.Count(); i < pages.size(); ++i) spool.Append(pages[i]);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    spool.Read(i, page);
    ExpectSamePage(pages[i], page);
  }
}

TEST(PageSpoolTest, AWindowReadsWhileTheRunAppends) {
  FakeSystem system;
  system.UseScratchFiles();
  const std::vector<Page> pages = Pages(40);
  PageSpool spool(30'000);
  std::thread run([&] {
    for (const Page& page : pages) spool.Append(page);
  });
  Page page;
  std::size_t reads = 0;
  // Runs until all 40 pages are in and at least 40 reads were made, whichever comes last.
  while (spool.Count() < pages.size() || reads < pages.size()) {
    const std::size_t count = spool.Count();
    // Before the first page there is nothing to read, and the remainder below would divide by
    // zero.
    if (count == 0) continue;
    // The count may be out of date by now, but pages are only added, so an index below it stays
    // valid. With 7 reads made and 5 pages the next index is 2.
    const std::size_t index = reads++ % count;
    spool.Read(index, page);
    ASSERT_EQ(page.Items.size(), pages[index].Items.size());
  }
  run.join();
  spool.Read(39, page);
  ExpectSamePage(pages[39], page);
}

}  // namespace
}  // namespace kolvex
