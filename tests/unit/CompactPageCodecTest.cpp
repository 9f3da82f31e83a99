// Pages through the compact form of the page spool and back, compared field
// by field and bit for bit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SavedReportTestTools.h"
#include "engine/CompactPageCodec.h"
#include "engine/KolvexError.h"

namespace kolvex {
namespace {

using testing::EveryKindDocument;
using testing::ExpectSameDocument;
using testing::Listing;

// Encodes every page, then decodes them last to first into one reused page,
// so that no page leans on the one decoded before it.
SavedDocument RoundTrip(const SavedDocument& document) {
  CompactPageCodec codec;
  std::vector<std::vector<uint8_t>> encoded;
  for (const Page& page : document.Pages) {
    ByteWriter out;
    codec.Encode(page, out);
    encoded.push_back(std::move(out).Take());
  }
  SavedDocument back{std::vector<Page>(document.Pages.size()), document.Totals};
  Page reused;
  for (std::size_t i = encoded.size(); i-- > 0;) {
    codec.Decode(encoded[i], reused);
    back.Pages[i] = reused;
  }
  return back;
}

BarsItem Bars(int count, double x) {
  BarsItem bars;
  for (int i = 0; i < count; ++i) bars.Bars.push_back({x + i * 0.33, 40, 0.33, 15.0 + (i % 3)});
  bars.Grid = {0.165, 2, x, 40, 2 * count, 0, {x, 40, 0.66 * count, 20}, taCenter};
  return bars;
}

SavedDocument Barcodes() {
  // Barcodes of many bars and of few, one after the other: a field of a long
  // one is never taken for a field the short one did not have.
  Page page;
  page.Items = {Bars(30, 10), Bars(2, 20), Bars(30, 30), Bars(0, 0), Bars(30, 10)};
  BarsItem withTexts = Bars(12, 50);
  TextItem digit;
  digit.Text = "4";
  digit.Font = {"OCR-B", 8, 0};
  withTexts.Texts = {{digit, 51.5}, {digit, 53.25}};
  page.Items.push_back(withTexts);
  Page other;
  other.Items = {Bars(2, 20), Bars(31, 10)};
  return SavedDocument{{page, other, page}, {}};
}

SavedDocument HugeAndOddTexts() {
  Page page;
  TextItem text;
  text.Text = std::string(1 << 20, 'x');
  page.Items.push_back(text);
  text.Text = std::string("nul\0inside", 10);
  text.Deferred = DeferredValue::DetailCount;
  text.Align = taRightJustify;
  page.Items.push_back(text);
  text.Text.clear();
  text.Deferred = DeferredValue::PageCount;
  text.Align = taCenter;
  page.Items.push_back(text);
  text.Font = {"", 0, 0xFF};
  text.Color = 0xFFFFFFFF;
  page.Items.push_back(text);
  return SavedDocument{{page, Page{}, page}, {7, 3}};
}

// More distinct numbers than the table takes: the rest are written whole.
SavedDocument ManyNumbers() {
  Page page;
  for (std::size_t i = 0; i < CompactPageCodec::kMaxNumbers + 500; ++i) {
    const double v = static_cast<double>(i) / 7.0;
    page.Items.push_back(LineItem{v, v + 0.5, v, -v, {}});
  }
  return SavedDocument{{page, page}, {}};
}

TEST(CompactPageCodecTest, PagesComeBackFieldByFieldAndBitForBit) {
  const struct {
    const char* name;
    SavedDocument (*make)();
  } cases[] = {
      {"every item kind and special doubles", EveryKindDocument},
      {"no pages", [] { return SavedDocument{}; }},
      {"blank pages",
       [] {
         return SavedDocument{{Page{}, Page{}}, {0, 2}};
       }},
      {"a listing", [] { return Listing(4); }},
      {"barcodes of many and few bars", Barcodes},
      {"huge, empty and odd texts, deferred and aligned", HugeAndOddTexts},
      {"more numbers than the table holds", ManyNumbers},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SavedDocument document = c.make();
    ExpectSameDocument(document, RoundTrip(document));
  }
}

TEST(CompactPageCodecTest, ADecodedPageTakesTheKindsOfItsOwnItems) {
  // Read into a page that held other kinds and more items than it needs.
  const SavedDocument every = EveryKindDocument();
  CompactPageCodec codec;
  ByteWriter listing;
  codec.Encode(Listing(1).Pages[0], listing);
  ByteWriter first;
  codec.Encode(every.Pages[0], first);
  Page page;
  codec.Decode(listing.Bytes(), page);
  codec.Decode(first.Bytes(), page);
  ExpectSameDocument(SavedDocument{{every.Pages[0]}, {}}, SavedDocument{{page}, {}});
}

TEST(CompactPageCodecTest, PicturesAreHeldOnceAndNeverCopiedIntoTheBytes) {
  auto picture = std::make_shared<TPicture>();
  picture->Format = PictureFormat::Bitmap;
  picture->Bytes.assign(100'000, 0x42);
  const std::shared_ptr<const TPicture> shared = picture;
  Page page;
  page.Items.push_back(ImageItem{{0, 0, 10, 10}, {0, 0, 10, 10}, shared});
  page.Items.push_back(ImageItem{{20, 0, 10, 10}, {20, 0, 10, 10}, shared});
  page.Items.push_back(ImageItem{{40, 0, 10, 10}, {40, 0, 10, 10}, nullptr});

  CompactPageCodec codec;
  ByteWriter one, two;
  codec.Encode(page, one);
  codec.Encode(page, two);
  EXPECT_LT(one.Bytes().size() + two.Bytes().size(), 100u);
  Page back;
  codec.Decode(two.Bytes(), back);
  EXPECT_EQ(std::get<ImageItem>(back.Items[0]).Picture.get(), shared.get());
  EXPECT_EQ(std::get<ImageItem>(back.Items[1]).Picture.get(), shared.get());
  EXPECT_EQ(std::get<ImageItem>(back.Items[2]).Picture, nullptr);
}

TEST(CompactPageCodecTest, BytesItDidNotMakeAreAnErrorNotACrash) {
  CompactPageCodec codec;
  ByteWriter good;
  codec.Encode(EveryKindDocument().Pages[0], good);
  const auto bytes = good.Bytes();
  Page page;
  const std::vector<std::vector<uint8_t>> cases = {
      {},
      std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2),
      {0x05, 0x05, 0x01, 0x07},  // an item of no known kind
      {0x7F, 0x01, 0x00},        // a number past the table
      {0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x09},  // same as nothing
  };
  for (const auto& c : cases) EXPECT_THROW(codec.Decode(c, page), KolvexError);
}

}  // namespace
}  // namespace kolvex
