/*
 * Checks the exported HTML by its structure, without a browser. Most tests build pages from items,
 * export them through the fixture and look at the JSON it returns, which lists the title, tags,
 * sections, text lines, styles and pictures found in the file. A few call the markup helpers for
 * numbers, Base64 and font families directly. Lengths are in millimetres; a line's position is
 * relative to the field that clips it, and the field's to the page.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "HtmlExportTestTools.h"
#include "render/HtmlExportMarkup.h"

namespace kolvex::testing {
namespace {

using HtmlExportTest = HtmlExportFixture;

const PageRect kField{20, 40, 60, 10};

// Each value would alter the document or the text if it were written raw: tags, quotes, an entity
// that must not be decoded twice, and spaces that HTML would normally collapse.
TEST_F(HtmlExportTest, EveryTextPrintsAsItsCharacters) {
  const std::vector<std::string> values = {
      "<script>alert(1)</script>",
      "Tom & Jerry's \"shop\"",
      "</div></section><b>x</b>",
      "&lt; stays as typed",
      "a<b",
      "  two  spaces  ",
  };
  Page page;
  for (std::size_t i = 0; i < values.size(); ++i)
    page.Items.push_back(MakeText(values[i], 20, 20.0 + 10 * i, {20, 15.0 + 10 * i, 100, 8}));
  HtmlOptions options;
  // The title is a separate place to escape, since a raw </title> would end it and turn the rest
  // into markup.
  options.TitleUtf8 = "</title><script>alert(2)</script>";
  nlohmann::json html = Export({page}, {}, options);

  EXPECT_EQ(html["title"], options.TitleUtf8);
  for (const char* tag : {"script", "b"}) EXPECT_FALSE(html["tags"].contains(tag)) << tag;
  // The loop after this reads the lines by index, so the count has to be right before it runs.
  ASSERT_EQ(html["lines"].size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(html["lines"][i]["text"], values[i]);
}

TEST_F(HtmlExportTest, FontNamesCannotBreakOutOfTheStyleSheet) {
  // The name tries each way out in turn: the quote ends the string, the brace ends the rule and
  // </style> ends the sheet. Exactly one style element may remain, the exporter's own.
  PageFont font{"x'}</style><script>alert(1)</script><style>", 10, 0};
  nlohmann::json html = Export({OnePage({MakeText("a", 20, 45, kField, font)})});
  EXPECT_FALSE(html["tags"].contains("script"));
  EXPECT_EQ(html["tags"]["style"], 1);
  ASSERT_EQ(html["lines"].size(), 1u);
  EXPECT_EQ(html["lines"][0]["text"], "a");
}

// Lengths 0 to 6 cover each padding: one byte over gives "==", two give "=", none gives nothing.
// FF FE splits into the six-bit groups 63, 63 and 56, written "//4=", which also reaches the end
// of the alphabet.
TEST(HtmlMarkupTest, Base64MatchesTheStandardsVectors) {
  const std::pair<std::string_view, std::string_view> cases[] = {{"", ""},
                                                                 {"f", "Zg=="},
                                                                 {"fo", "Zm8="},
                                                                 {"foo", "Zm9v"},
                                                                 {"foob", "Zm9vYg=="},
                                                                 {"fooba", "Zm9vYmE="},
                                                                 {"foobar", "Zm9vYmFy"},
                                                                 {"\xff\xfe", "//4="}};
  for (auto [bytes, encoded] : cases) {
    // Starting from a filled string shows that the helper appends and leaves what was there.
    std::string out = "data:";
    AppendBase64(out, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    EXPECT_EQ(out, "data:" + std::string(encoded)) << bytes;
  }
}

// Values are rounded to three decimals without trailing zeros, and no exponent is written, as CSS
// lengths need. -0.0001 rounds to zero and must lose its sign as well. Infinity and 1e300 become
// "0", so a broken measure still leaves a valid style.
TEST(HtmlMarkupTest, NumbersIgnoreTheLocaleAndStayPlain) {
  const std::pair<double, const char*> cases[] = {{12, "12"},
                                                  {0.5, "0.5"},
                                                  {-3.25, "-3.25"},
                                                  {1.23456, "1.235"},
                                                  {-0.0001, "0"},
                                                  {1e6, "1000000"},
                                                  {std::numeric_limits<double>::infinity(), "0"},
                                                  {1e300, "0"}};
  for (auto [value, text] : cases) {
    std::string out;
    AppendNumber(out, value);
    EXPECT_EQ(out, text) << value;
  }
}

// Names are matched without regard to case but written as given. A quote or backslash becomes a
// hex escape closed by a space: in O'Brien the "B" is itself a hex digit, and without the space
// "\27B" would be read as one other character.
TEST(HtmlFontFamilyTest, KnownFamiliesFallBackOnTheirLiberationFonts) {
  struct Case {
    const char* family;
    const char* css;
  };
  const Case cases[] = {
      {"Arial", "'Arial','Liberation Sans',sans-serif"},
      {"ARIAL", "'ARIAL','Liberation Sans',sans-serif"},
      {"Courier New", "'Courier New','Liberation Mono',monospace"},
      {"Times New Roman", "'Times New Roman','Liberation Serif',serif"},
      {"Wingdings", "'Wingdings',sans-serif"},
      {"", "sans-serif"},
      {"O'Brien\\", "'O\\27 Brien\\5c ',sans-serif"},
  };
  for (const Case& c : cases) EXPECT_EQ(CssFontFamily(c.family), c.css) << c.family;
}

// The first and third pages have the same size and must share one named page, so three sections
// leave two page rules.
TEST_F(HtmlExportTest, OneSectionPerPageAtItsPaperSize) {
  std::vector<Page> pages = {OnePage({}, 210, 297), OnePage({}, 80, 120.5), OnePage({}, 210, 297)};
  nlohmann::json html = Export(pages);
  ASSERT_EQ(html["sections"].size(), pages.size());
  auto mm = [](const nlohmann::json& text) { return std::string(text); };
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const nlohmann::json& style = html["sections"][i]["style"];
    EXPECT_EQ(mm(style["width"]), i == 1 ? "80mm" : "210mm");
    EXPECT_EQ(mm(style["height"]), i == 1 ? "120.5mm" : "297mm");
    // Printing takes the size from the named page the section is on.
    std::string name = style["page"];
    ASSERT_TRUE(html["pages"].contains(name)) << name;
    // The named page has to repeat the section's size, since the browser picks the paper from the
    // rule and not from the section's height.
    EXPECT_EQ(html["pages"][name], (std::vector<double>{pages[i].WidthMM, pages[i].LengthMM}));
  }
  EXPECT_EQ(html["pages"].size(), 2u);
  // This selector matches a page only when another comes right before it, so the print does not
  // begin with a break and an empty sheet.
  EXPECT_NE(std::string(html["css"]).find(".p+.p{break-before:page}"), std::string::npos);
}

TEST_F(HtmlExportTest, LinePlacesTheBaselineOneEmBelowItsTop) {
  TextItem item = MakeText("Total", 30, 50, kField, {"Arial", 12, fsBold | fsUnderline});
  item.Color = 0x0000FF;  // red in the lowest byte
  nlohmann::json html = Export({OnePage({item})});
  ASSERT_EQ(html["clips"].size(), 1u);
  EXPECT_EQ(html["clips"][0], "left:20mm;top:40mm;width:60mm;height:10mm");
  ASSERT_EQ(html["lines"].size(), 1u);
  // 12 pt is 4.233 mm: the top lies that far above the baseline, in the field.
  EXPECT_EQ(html["lines"][0]["style"], "left:10mm;top:5.767mm");
  std::string css = html["css"];
  // Skips the first two characters of the class attribute; what remains must be the name of the
  // rule that holds the font and colour.
  std::string cls = std::string(html["lines"][0]["class"]).substr(2);
  EXPECT_NE(css.find("." + cls +
                     "{font-size:12pt;font-family:'Arial','Liberation Sans',sans-serif;"
                     "font-weight:bold;color:#ff0000;text-decoration:underline}"),
            std::string::npos)
      << css;
}

// A TColor keeps red in its lowest byte and blue in the third, the reverse of CSS. 0x123456 has
// red 56, green 34 and blue 12, so it is written #563412. The three pure colours alone would not
// show a mix-up within a byte.
TEST_F(HtmlExportTest, ColoursAreWrittenRedFirst) {
  const std::pair<TColor, const char*> cases[] = {
      {0x0000FF, "#ff0000"}, {0x00FF00, "#00ff00"}, {0xFF0000, "#0000ff"}, {0x123456, "#563412"}};
  for (auto [color, hex] : cases) {
    RectItem rect;
    rect.Rect = {10, 10, 20, 20};
    rect.Fill = color;
    rect.Pen.Style = psClear;
    std::string raw;
    ExportHtml(PageList({OnePage({rect})}), {}, html_);
    raw = ReadFile(html_);
    EXPECT_NE(raw.find(std::string("fill=\"") + hex + "\""), std::string::npos) << hex;
  }
}

// Once a total is appended the text is wider than the layout measured, so its left edge holds only
// for left alignment: 22 - 20 = 2 mm. Right-aligned text is tied to the field's right side and
// centred text to its middle, which leaves the width to the browser. With an unknown total nothing
// is appended and the layout's position stays valid.
TEST_F(HtmlExportTest, DeferredTotalsAreAppendedAndAligned) {
  struct Case {
    DeferredValue value;
    TAlignment align;
    DocumentTotals totals;
    const char* text;
    const char* position;  // how the line is placed in its field
  };
  // The totals are the detail count, then the page count, so {12, 3} prints 3 for pages and 12 for
  // details. A negative count means unknown.
  const Case cases[] = {
      {DeferredValue::PageCount, taRightJustify, {12, 3}, "Pagina 3", "right:0;"},
      {DeferredValue::DetailCount, taLeftJustify, {12, 3}, "Pagina 12", "left:2mm;"},
      {DeferredValue::DetailCount, taCenter, {7, 3}, "Pagina 7", "left:50%;transform:"},
      // Unknown: the text alone, where the layout put it.
      {DeferredValue::PageCount, taRightJustify, {12, -1}, "Pagina ", "left:2mm;"},
  };
  for (const Case& c : cases) {
    TextItem item = MakeText("Pagina ", 22, 45, kField);
    item.Deferred = c.value;
    item.Align = c.align;
    nlohmann::json html = Export({OnePage({item})}, c.totals);
    ASSERT_EQ(html["lines"].size(), 1u);
    EXPECT_EQ(html["lines"][0]["text"], c.text);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // style begins with the expected position.
    EXPECT_EQ(std::string(html["lines"][0]["style"]).rfind(c.position, 0), 0u)
        << c.text << ": " << html["lines"][0]["style"];
  }
}

TEST_F(HtmlExportTest, LaterItemsCoverEarlierOnes) {
  RectItem shade;
  shade.Rect = {10, 10, 100, 20};
  shade.Fill = 0xC0C0C0;
  // An exact copy of the first shape. If both were gathered into one drawing below the text, "a"
  // and "b" would show on top of the rectangle meant to hide them.
  RectItem cover = shade;
  nlohmann::json html =
      Export({OnePage({shade, MakeText("a", 12, 20, kField), MakeText("b", 12, 25, kField), cover,
                       MakeText("c", 12, 30, {10, 26, 30, 6})})});
  ASSERT_EQ(html["sections"].size(), 1u);
  // Lines of one field share its block; a shape after them gets a layer above.
  std::vector<std::string> children = html["sections"][0]["children"];
  EXPECT_EQ(children, (std::vector<std::string>{"svg", "div", "svg", "div"}));
}

// A field without width, a font size of zero or NaN and an empty text each drop the line. A NaN
// position does not: that line is kept and placed at 0, so its text is not lost. The page's own
// width is NaN here too and must not stop the export.
TEST_F(HtmlExportTest, ItemsThatDrawNothingAreLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TextItem emptyClip = MakeText("x", 20, 45, {20, 40, 0, 10});
  TextItem noSize = MakeText("x", 20, 45, kField, {"Arial", 0, 0});
  TextItem nanSize = MakeText("x", 20, 45, kField, {"Arial", nan, 0});
  TextItem empty = MakeText("", 20, 45, kField);
  TextItem nanPlace = MakeText("kept", nan, nan, kField);
  nlohmann::json html = Export({OnePage({emptyClip, noSize, nanSize, empty, nanPlace}, nan, 100)});
  ASSERT_EQ(html["lines"].size(), 1u);
  EXPECT_EQ(html["lines"][0]["text"], "kept");
  EXPECT_EQ(html["lines"][0]["style"], "left:0mm;top:0mm");
}

// Each picture is stored once as a symbol and drawn by references to it, so a logo on a thousand
// pages costs its bytes a single time. Without a converter the metafile is left out and the other
// pictures are still exported.
TEST_F(HtmlExportTest, PicturesAreEmbeddedOnceEach) {
  auto picture = [](PictureFormat format, std::vector<uint8_t> bytes) {
    auto p = std::make_shared<TPicture>();
    p->Format = format;
    p->Bytes = std::move(bytes);
    return std::shared_ptr<const TPicture>(p);
  };
  auto image = [](std::shared_ptr<const TPicture> p, PageRect dest) {
    ImageItem item;
    item.Picture = std::move(p);
    item.Dest = dest;
    item.Clip = dest;
    return item;
  };
  auto logo = picture(PictureFormat::Bitmap, MakeBmp(2, 2, 0xFF0000));
  auto photo = picture(PictureFormat::Jpeg, {0xFF, 0xD8, 0xFF, 0xD9});
  auto icon = picture(PictureFormat::Icon, {0, 0, 1, 0, 1, 0});
  auto drawing = picture(PictureFormat::Metafile, {1, 2, 3});
  std::vector<Page> pages = {
      OnePage({image(logo, {10, 10, 20, 10}), image(photo, {40, 10, 20, 10}),
               image(drawing, {10, 30, 20, 10})}),
      OnePage({image(logo, {10, 10, 20, 10}), image(icon, {40, 10, 5, 5}),
               image(drawing, {10, 30, 40, 15})}),
  };
  struct Case {
    bool converter;
    std::vector<std::string> mimes;  // of the symbols, in order of first use
  };
  // With the converter, the PNG made from the metafile comes before the icon because the metafile
  // is first used on page one and the icon on page two.
  const Case cases[] = {
      {false, {"image/bmp", "image/jpeg", "image/x-icon"}},
      {true, {"image/bmp", "image/jpeg", "image/png", "image/x-icon"}},
  };
  for (const Case& c : cases) {
    HtmlOptions options;
    std::vector<std::pair<double, double>> conversions;
    if (c.converter)
      options.MetafileToPng = [&](const std::shared_ptr<const TPicture>& p, double w, double h) {
        // The converter may be called for the metafile only; the other formats go into the file
        // without it.
        EXPECT_EQ(p, drawing);
        conversions.emplace_back(w, h);
        return std::vector<uint8_t>{0x89, 'P', 'N', 'G'};
      };
    nlohmann::json html = Export(pages, {}, options);
    ASSERT_EQ(html["symbols"].size(), c.mimes.size());
    std::map<std::string, int> usesOf;
    for (const std::string use : html["uses"]) ++usesOf[use];
    for (std::size_t i = 0; i < c.mimes.size(); ++i) {
      std::string href = html["symbols"][i]["href"];
      EXPECT_EQ(href.rfind("data:" + c.mimes[i] + ";base64,", 0), 0u) << href.substr(0, 30);
      // The logo and the metafile are on both pages and the photo and the icon on one each, so the
      // references are 2 or 1.
      int expectedUses = c.mimes[i] == "image/x-icon" || c.mimes[i] == "image/jpeg" ? 1 : 2;
      EXPECT_EQ(usesOf["#" + std::string(html["symbols"][i]["id"])], expectedUses) << c.mimes[i];
    }
    if (c.converter) {  // once, at the largest place it is drawn
      // The metafile is drawn at 20 by 10 mm on page one and 40 by 15 mm on page two. Both sizes
      // have to be known before converting, or the larger one would show a PNG made for the
      // smaller.
      EXPECT_EQ(conversions, (std::vector<std::pair<double, double>>{{40, 15}}));
    }
  }
}

}  // namespace
}  // namespace kolvex::testing
