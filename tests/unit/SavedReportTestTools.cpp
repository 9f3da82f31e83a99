/*
 * Builds the sample documents for the saved-report tests, compares two documents, and puts the
 * header and checksum around report bytes made by hand. EveryKindDocument gathers unusual values
 * in a few pages, while Listing makes a regular report of whatever length is asked for.
 * ExpectSameDocument walks the pages and sends each item to the ExpectSame overload for its kind,
 * and these compare doubles through ExpectSameBits. SealReport and Reseal give bytes a matching
 * checksum, so that a reader gets past that check to the content.
 */
#include "SavedReportTestTools.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <memory>
#include <string>
#include <variant>

#include "engine/SavedReportChecksum.h"
#include "engine/SavedReportFormat.h"

namespace kolvex::testing {
namespace {

// The bytes are a simple sequence and not a real image of the given format. Each is 7 more than
// the last, wrapping at 256: seed 0x11 gives 17, 24, 31. Different seeds keep the pictures apart.
std::shared_ptr<const TPicture> MakePicture(PictureFormat format, int width, int height,
                                            uint8_t seed, std::size_t size) {
  auto picture = std::make_shared<TPicture>();
  picture->Format = format;
  picture->Width = width;
  picture->Height = height;
  for (std::size_t i = 0; i < size; ++i) {
    picture->Bytes.push_back(static_cast<uint8_t>(seed + i * 7));
  }
  return picture;
}

PenSpec Pen(TPenStyle style, double width, TColor color) {
  PenSpec pen;
  pen.Style = style;
  pen.WidthMM = width;
  pen.Color = color;
  return pen;
}

// Plain == would accept 0.0 for -0.0 and would reject a NaN that came back unchanged. Comparing
// the 64 bits avoids both and allows no rounding.
void ExpectSameBits(double expected, double actual, const std::string& what) {
  EXPECT_EQ(std::bit_cast<uint64_t>(expected), std::bit_cast<uint64_t>(actual))
      << what << ": expected " << expected << ", got " << actual;
}

void ExpectSame(const PageRect& e, const PageRect& a, const std::string& what) {
  ExpectSameBits(e.X, a.X, what + ".X");
  ExpectSameBits(e.Y, a.Y, what + ".Y");
  ExpectSameBits(e.W, a.W, what + ".W");
  ExpectSameBits(e.H, a.H, what + ".H");
}

void ExpectSame(const PenSpec& e, const PenSpec& a, const std::string& what) {
  EXPECT_EQ(e.Style, a.Style) << what;
  ExpectSameBits(e.WidthMM, a.WidthMM, what + ".WidthMM");
  EXPECT_EQ(e.Color, a.Color) << what;
}

// A field left out here would go unchecked in every round trip, so a new one in TextItem needs its
// own line.
void ExpectSame(const TextItem& e, const TextItem& a, const std::string& what) {
  ExpectSame(e.Clip, a.Clip, what + ".Clip");
  ExpectSameBits(e.X, a.X, what + ".X");
  ExpectSameBits(e.Baseline, a.Baseline, what + ".Baseline");
  EXPECT_EQ(e.Font.Family, a.Font.Family) << what;
  ExpectSameBits(e.Font.SizePt, a.Font.SizePt, what + ".Font.SizePt");
  EXPECT_EQ(e.Font.Style, a.Font.Style) << what;
  EXPECT_EQ(e.Color, a.Color) << what;
  EXPECT_EQ(e.Text, a.Text) << what;
  EXPECT_EQ(e.Deferred, a.Deferred) << what;
  EXPECT_EQ(e.Align, a.Align) << what;
}

void ExpectSame(const LineItem& e, const LineItem& a, const std::string& what) {
  ExpectSameBits(e.X1, a.X1, what + ".X1");
  ExpectSameBits(e.Y1, a.Y1, what + ".Y1");
  ExpectSameBits(e.X2, a.X2, what + ".X2");
  ExpectSameBits(e.Y2, a.Y2, what + ".Y2");
  ExpectSame(e.Pen, a.Pen, what + ".Pen");
}

template <class Shape>
void ExpectSameShape(const Shape& e, const Shape& a, const std::string& what) {
  ExpectSame(e.Rect, a.Rect, what + ".Rect");
  ExpectSame(e.Pen, a.Pen, what + ".Pen");
  EXPECT_EQ(e.Filled, a.Filled) << what;
  EXPECT_EQ(e.Fill, a.Fill) << what;
}

void ExpectSame(const RectItem& e, const RectItem& a, const std::string& what) {
  ExpectSameShape(e, a, what);
}

void ExpectSame(const EllipseItem& e, const EllipseItem& a, const std::string& what) {
  ExpectSameShape(e, a, what);
}

void ExpectSame(const ImageItem& e, const ImageItem& a, const std::string& what) {
  ExpectSame(e.Dest, a.Dest, what + ".Dest");
  ExpectSame(e.Clip, a.Clip, what + ".Clip");
  // Either both pictures are null or neither is. The assertion leaves the function on a mismatch,
  // so the code below never follows a null pointer. Pictures are compared by content; whether two
  // items share one object is not looked at.
  ASSERT_EQ(e.Picture == nullptr, a.Picture == nullptr) << what;
  if (!e.Picture) return;
  EXPECT_EQ(e.Picture->Format, a.Picture->Format) << what;
  EXPECT_EQ(e.Picture->Width, a.Picture->Width) << what;
  EXPECT_EQ(e.Picture->Height, a.Picture->Height) << what;
  EXPECT_EQ(e.Picture->Bytes, a.Picture->Bytes) << what;
}

void ExpectSame(const BarsItem& e, const BarsItem& a, const std::string& what) {
  EXPECT_EQ(e.Color, a.Color) << what;
  // Sizes must agree before the loop, which indexes both lists by the expected length.
  ASSERT_EQ(e.Bars.size(), a.Bars.size()) << what;
  for (std::size_t i = 0; i < e.Bars.size(); ++i) {
    ExpectSame(e.Bars[i], a.Bars[i], what + ".Bars[" + std::to_string(i) + "]");
  }
  const BarsGrid &eg = e.Grid, &ag = a.Grid;
  ExpectSameBits(eg.Unit, ag.Unit, what + ".Grid.Unit");
  EXPECT_EQ(eg.UnitsPerModule, ag.UnitsPerModule) << what;
  ExpectSameBits(eg.Left, ag.Left, what + ".Grid.Left");
  ExpectSameBits(eg.Top, ag.Top, what + ".Grid.Top");
  EXPECT_EQ(eg.Columns, ag.Columns) << what;
  EXPECT_EQ(eg.Rows, ag.Rows) << what;
  ExpectSame(eg.Field, ag.Field, what + ".Grid.Field");
  EXPECT_EQ(eg.Align, ag.Align) << what;
  ASSERT_EQ(e.Texts.size(), a.Texts.size()) << what;
  for (std::size_t i = 0; i < e.Texts.size(); ++i) {
    ExpectSame(e.Texts[i].Line, a.Texts[i].Line, what + ".Texts[" + std::to_string(i) + "]");
    ExpectSameBits(e.Texts[i].Centre, a.Texts[i].Centre, what + ".Texts.Centre");
  }
}

}  // namespace

// Tests reach the images by position: items 6 and 7 on page 0, and items 0 to 3 on page 2. New
// items are best added after these.
SavedDocument EveryKindDocument() {
  const auto bitmap = MakePicture(PictureFormat::Bitmap, 40, 30, 0x11, 300);
  const auto jpeg = MakePicture(PictureFormat::Jpeg, 640, 480, 0x5A, 200);
  const auto icon = MakePicture(PictureFormat::Icon, 16, 16, 0x33, 50);
  // A negative width, a zero height and no bytes at all must survive as they are.
  const auto metafile = MakePicture(PictureFormat::Metafile, -1, 0, 0x77, 0);

  SavedDocument document;
  // The totals do not match the three pages below, so a reader that counted pages instead of
  // loading the stored total would be noticed.
  document.Totals = {37, 2};

  Page first;
  first.WidthMM = 215.9;
  first.LengthMM = 279.4;

  TextItem text;
  // These values have no exact short decimal form. For instance 0.1 + 0.2 is not the double
  // nearest to 0.3, so storing rounded numbers would show.
  text.Clip = {10.0 / 3.0, 0.1 + 0.2, 55.5, kMMPerPixel * 17};
  text.X = 12.25;
  text.Baseline = 8.4666666666666668;
  text.Font = {"Courier New", 11.5, fsBold | fsItalic | fsUnderline | fsStrikeOut};
  text.Color = 0x00123456;
  // The literal is split after \x91 because a hex escape takes in all the hex digits that follow,
  // and the "a" of the next part would be one of them.
  text.Text =
      "Se\xC3\xB1or \xC3\x91"
      "and\xC3\xBA \xE2\x82\xAC 12,50";
  first.Items.push_back(text);

  TextItem deferred = text;
  deferred.Font = {"Times New Roman", 7, fsItalic};
  // The length is given because the text has a zero byte inside. Built from the literal alone, the
  // string would end after "P".
  deferred.Text = std::string("P\0g ", 4);
  deferred.Deferred = DeferredValue::PageCount;
  deferred.Align = taRightJustify;
  first.Items.push_back(deferred);

  TextItem count = text;
  // Negative zero equals zero in a normal comparison, so only its sign bit tells whether it was
  // kept.
  count.Clip.Y = -0.0;
  count.Text = "";
  count.Deferred = DeferredValue::DetailCount;
  count.Align = taCenter;
  first.Items.push_back(count);

  LineItem line;
  line.X1 = -0.0;
  // The smallest positive double, followed by a NaN and an infinity, covers values that arithmetic
  // or a conversion on the way could alter.
  line.Y1 = std::numeric_limits<double>::denorm_min();
  line.X2 = std::bit_cast<double>(uint64_t{0x7FF8000000000123});  // NaN with a payload
  line.Y2 = -std::numeric_limits<double>::infinity();
  line.Pen = Pen(psDashDotDot, 0.75, 0x0000FF00);
  first.Items.push_back(line);

  RectItem rect;
  rect.Rect = {1, 2, 3, 4};
  rect.Pen = Pen(psInsideFrame, 1.5, 0x00ABCDEF);
  rect.Filled = false;
  // The fill colour is set although the shape is not filled, so a format that skipped the colour
  // in that case would fail.
  rect.Fill = 0x00FEDCBA;
  first.Items.push_back(rect);

  EllipseItem ellipse;
  ellipse.Rect = {1e308, -1e-308, 0.5, 4};
  ellipse.Pen = Pen(psClear, 0, 0x00010203);
  ellipse.Filled = true;
  ellipse.Fill = 0x00FFFFFE;
  first.Items.push_back(ellipse);

  ImageItem image;
  image.Dest = {5, 6, 40 * kMMPerPixel, 30 * kMMPerPixel};
  image.Clip = {5, 6, 7, 8};
  image.Picture = bitmap;
  first.Items.push_back(image);
  // The same variable is changed and pushed again. The list holds copies, so the earlier item
  // keeps its own position and picture, while later images also keep X at 100.
  image.Dest.X = 100;
  image.Picture = jpeg;
  first.Items.push_back(image);

  BarsItem bars;
  bars.Color = 0x000000FF;
  // Widths alternate between one and two units of 0.33: bar 0 starts at 20 and is 0.33 wide, bar 1
  // starts at 20.33 and is 0.66 wide.
  for (int i = 0; i < 5; ++i) bars.Bars.push_back({20 + i * 0.33, 50, 0.33 * (1 + i % 2), 15});
  bars.Grid = {0.165, 2, 19.67, 50, 24, 0, {19.67, 50, 3.96, 18}, taRightJustify};
  TextItem digit;
  digit.Clip = bars.Grid.Field;
  digit.X = 20.5;
  digit.Baseline = 67.5;
  digit.Font = {"Arial", 8, 0};
  digit.Text = "7";
  bars.Texts.push_back({digit, 20.9});
  first.Items.push_back(bars);

  Page second;
  second.WidthMM = 80;
  second.LengthMM = 3276.5;
  image.Picture = bitmap;  // the same picture again, on another page
  second.Items.push_back(image);
  image.Picture = icon;
  second.Items.push_back(image);
  image.Picture = metafile;
  second.Items.push_back(image);
  image.Picture = nullptr;
  second.Items.push_back(image);
  // A barcode item with no bars and no texts.
  second.Items.push_back(BarsItem{});
  line.Pen = Pen(psDot, 0.2, 0x00808080);
  second.Items.push_back(line);
  rect.Filled = true;  // the first page's pen again
  second.Items.push_back(rect);
  second.Items.push_back(text);

  // The blank page in the middle has no items, and it makes the page called second number 2 when
  // counting from 0.
  document.Pages = {first, Page{}, second};
  return document;
}

// Gives the same document for the same page count, which lets tests call it twice. Each page holds
// a title, a page number, two rules and 60 rows of three cells, with records numbered on across
// pages.
SavedDocument Listing(int pages) {
  const double rowHeight = 4.2333333333333334;
  const PageFont body{"Arial", 9, 0};
  const PageFont heading{"Arial", 12, fsBold};
  const PenSpec rule = Pen(psSolid, kMMPerPixel, clBlack);
  const double columns[] = {10, 30, 160};
  const double widths[] = {20, 130, 40};

  SavedDocument document;
  int record = 0;
  for (int p = 0; p < pages; ++p) {
    Page page;
    TextItem title;
    title.Clip = {10, 10, 190, 6};
    title.X = 80.123456789;
    title.Baseline = 14.5;
    title.Font = heading;
    title.Text = "Listado de articulos";
    page.Items.push_back(title);
    // The page number starts as a copy of the title, so it keeps the baseline and anything else
    // not set again below.
    TextItem number = title;
    number.Clip = {170, 10, 30, 6};
    number.X = 171.75;
    number.Font = body;
    number.Text = "Pagina " + std::to_string(p + 1) + " de ";
    number.Deferred = DeferredValue::PageCount;
    page.Items.push_back(number);
    page.Items.push_back(LineItem{10, 18, 200, 18, rule});

    double y = 20;
    // y starts again at 20 on each page and grows by the same additions, so a given row has
    // identical coordinates on every page.
    for (int row = 0; row < 60; ++row, ++record, y += rowHeight) {
      // Record 123 gives "24", "Articulo numero 1123" and "26.30".
      const std::string cells[] = {
          std::to_string(record % 25 + 1), "Articulo numero " + std::to_string(1000 + record),
          std::to_string(record % 97) + "." + std::to_string(record % 10) + "0"};
      for (int c = 0; c < 3; ++c) {
        TextItem cell;
        cell.Clip = {columns[c], y, widths[c], rowHeight};
        // The last column is set to the right, counting 2 mm per character: "26.30" has 5, so it
        // starts at 160 + 40 - 10 = 190.
        cell.X = columns[c] + (c == 2 ? widths[c] - 2.0 * static_cast<double>(cells[c].size()) : 0);
        cell.Baseline = y + rowHeight * 0.8;
        cell.Font = body;
        cell.Text = cells[c];
        page.Items.push_back(cell);
      }
    }
    page.Items.push_back(LineItem{10, y, 200, y, rule});
    document.Pages.push_back(std::move(page));
  }
  document.Totals = {record, pages};
  return document;
}

// Counts only texts that are page items themselves. The lines of text inside a BarsItem are left
// out.
std::size_t CountTextItems(const std::vector<Page>& pages) {
  std::size_t count = 0;
  for (const Page& page : pages) {
    for (const PageItem& item : page.Items) count += std::holds_alternative<TextItem>(item);
  }
  return count;
}

void ExpectSameDocument(const SavedDocument& expected, const SavedDocument& actual) {
  EXPECT_EQ(expected.Totals.DetailCount, actual.Totals.DetailCount);
  EXPECT_EQ(expected.Totals.PageCount, actual.Totals.PageCount);
  ASSERT_EQ(expected.Pages.size(), actual.Pages.size());
  for (std::size_t p = 0; p < expected.Pages.size(); ++p) {
    const Page& e = expected.Pages[p];
    const Page& a = actual.Pages[p];
    const std::string where = "page " + std::to_string(p);
    ExpectSameBits(e.WidthMM, a.WidthMM, where + " width");
    ExpectSameBits(e.LengthMM, a.LengthMM, where + " length");
    ASSERT_EQ(e.Items.size(), a.Items.size()) << where;
    for (std::size_t i = 0; i < e.Items.size(); ++i) {
      const std::string what = where + " item " + std::to_string(i);
      // Kinds must match first, because std::get on another kind would throw instead of reporting
      // which item differs.
      ASSERT_EQ(e.Items[i].index(), a.Items[i].index()) << what;
      // The visit picks the overload from the expected item's type, so a new item kind needs its
      // own ExpectSame before this compiles.
      std::visit(
          [&](const auto& expectedItem) {
            using Item = std::decay_t<decltype(expectedItem)>;
            ExpectSame(expectedItem, std::get<Item>(a.Items[i]), what);
          },
          e.Items[i]);
    }
  }
}

// Takes any body and version, even ones that EncodeReport would not write, and adds a checksum
// that fits them.
std::vector<uint8_t> SealReport(std::span<const uint8_t> body, uint16_t major, uint16_t minor) {
  ByteWriter file;
  file.Raw(kvx::kMagic);
  file.Uint16(major);
  file.Uint16(minor);
  file.Raw(body);
  // The checksum covers the magic, both version numbers and the body. It is computed before its
  // own bytes are added.
  file.Uint32(Crc32(file.Bytes()));
  return std::move(file).Take();
}

// Call this after changing bytes in a sealed file. The file must be at least as long as the
// checksum, or the subtraction would wrap round.
void Reseal(std::vector<uint8_t>& file) {
  const std::size_t checked = file.size() - kvx::kChecksumSize;
  const uint32_t crc = Crc32(std::span<const uint8_t>(file).first(checked));
  for (std::size_t i = 0; i < kvx::kChecksumSize; ++i) {
    // The low byte goes first: 0x12345678 is written as 78 56 34 12.
    file[checked + i] = static_cast<uint8_t>(crc >> (8 * i));
  }
}

}  // namespace kolvex::testing
