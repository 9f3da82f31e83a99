/*
 * Damages saved reports in many ways and checks how the readers answer. The bytes come from
 * SmallFile, an encoded sample, or from HandMade, which assembles the sections one by one so that
 * a single one can lie. SealReport and Reseal give such bytes a matching checksum, which lets the
 * damage reach the parsing behind that check. Refusal sends the same bytes through memory and
 * through a file and compares the answers; ExpectRefused also demands that no page came out first.
 * ChangingSource alters the bytes in the middle of a read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "SavedReportTestTools.h"
#include "engine/KolvexError.h"
#include "engine/SavedReport.h"
#include "engine/SavedReportBytes.h"
#include "engine/SavedReportChecksum.h"
#include "engine/SavedReportFormat.h"
#include "engine/SavedReportReader.h"
#include "engine/SavedReportSource.h"

namespace kolvex {
namespace {

using kvx::ItemTag;
using kvx::Section;
using testing::Reseal;
using testing::SealReport;

// The error text, or "" when the bytes were taken as a report, and the pages
// handed on before it. Any other exception fails the test: only KolvexError
// may come out.
struct Outcome {
  std::string error;
  std::size_t pages = 0;
};

// Read is called with a page sink that counts and drops the pages. Pages counted before an
// exception stay in the outcome, which is how a late refusal shows up.
template <class Read>
Outcome Attempt(Read read) {
  Outcome outcome;
  try {
    read([&outcome](Page&&) { ++outcome.pages; });
  } catch (const KolvexError& e) {
    outcome.error = e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not a KolvexError: " << e.what();
    // A non-empty text keeps this from passing for a successful read, which is told by an empty
    // error.
    outcome.error = "?";
  }
  return outcome;
}

// A file of its own for each read, beside the others of the test run.
std::filesystem::path ScratchPath() {
  static int next = 0;
  // The random part separates test processes that run at the same time, the counter separates
  // calls within one process.
  return std::filesystem::temp_directory_path() /
         ("kolvex-damage-" + std::to_string(std::random_device{}()) + "-" + std::to_string(next++) +
          ".kvx");
}

// Read in memory and from a file: both must come to the same.
std::string Refusal(const std::vector<uint8_t>& bytes, std::size_t* pagesBefore = nullptr) {
  const Outcome inMemory = Attempt([&](auto take) { DecodeReport(bytes, take); });
  // The inner block closes the stream, and so flushes it, before LoadReport opens the same path.
  const std::filesystem::path path = ScratchPath();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  const Outcome fromFile = Attempt([&](auto take) { LoadReport(path.string(), take); });
  std::filesystem::remove(path);
  EXPECT_EQ(fromFile.error, inMemory.error) << "the file is read otherwise than the bytes";
  EXPECT_EQ(fromFile.pages, inMemory.pages);
  // The callers get the count from the file read; the check above has already compared it with the
  // one from memory.
  if (pagesBefore) *pagesBefore = fromFile.pages;
  return inMemory.error;
}

// Refused with the fragment in its text, before any page was handed on.
void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& fragment = "") {
  std::size_t pagesBefore = 0;
  const std::string text = Refusal(bytes, &pagesBefore);
  // ASSERT leaves only this helper, not the calling test, so a loop over cases goes on with the
  // next one.
  ASSERT_FALSE(text.empty()) << "taken as a report";
  EXPECT_EQ(text.rfind("ERROR: ", 0), 0u) << text;
  // The default empty fragment is found in any text, so callers without one check only the "ERROR:
  // " prefix and the page count.
  EXPECT_NE(text.find(fragment), std::string::npos) << text;
  EXPECT_EQ(pagesBefore, 0u) << text;
}

std::vector<uint8_t> SmallFile() {
  const SavedDocument document = testing::EveryKindDocument();
  return EncodeReport(PageList(document.Pages), document.Totals);
}

// The CRC-32 of zlib and PNG, the same whether the bytes come whole or in
// pieces of any size.
TEST(SavedReportDamageTest, ChecksumIsTheStandardOneInAnyPieces) {
  const std::string check = "123456789";
  // 0xCBF43926 is the published check value of CRC-32 for these nine digits.
  EXPECT_EQ(Crc32(std::span(reinterpret_cast<const uint8_t*>(check.data()), check.size())),
            0xCBF43926u);
  const std::vector<uint8_t> file = SmallFile();
  const uint32_t whole = Crc32(file);
  for (std::size_t piece : {1, 3, 7, 8, 9, 64, 1000}) {
    SCOPED_TRACE(piece);
    uint32_t crc = 0;
    for (std::size_t at = 0; at < file.size(); at += piece) {
      // The checksum so far is passed back in as the start value, with 0 for the first piece. The
      // last piece may be shorter, so its size is capped to what is left.
      crc = Crc32(std::span(file).subspan(at, std::min(piece, file.size() - at)), crc);
    }
    EXPECT_EQ(crc, whole);
  }
}

// Length 0 is included and the full length is not. No fragment is given, as the wording depends on
// where the cut falls.
TEST(SavedReportDamageTest, EveryTruncationIsRefused) {
  const std::vector<uint8_t> file = SmallFile();
  for (std::size_t length = 0; length < file.size(); ++length) {
    SCOPED_TRACE(length);
    ExpectRefused(std::vector<uint8_t>(file.begin(), file.begin() + length));
  }
}

TEST(SavedReportDamageTest, EveryFlippedByteIsRefused) {
  const std::vector<uint8_t> file = SmallFile();
  for (std::size_t at = 0; at < file.size(); ++at) {
    // The masks change the lowest bit, the highest bit and all bits. None is zero, so the byte
    // differs each time; the loop also covers the header and the stored checksum itself.
    for (uint8_t mask : {0x01, 0x80, 0xFF}) {
      SCOPED_TRACE(std::to_string(at) + " ^ " + std::to_string(mask));
      std::vector<uint8_t> damaged = file;
      damaged[at] ^= mask;
      ExpectRefused(damaged);
    }
  }
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(SavedReportDamageTest, ForeignFilesAndOtherVersionsAreRefused) {
  std::vector<uint8_t> textMode = SmallFile();
  // Only one byte is missing and the checksum no longer fits, yet the expected answer is that this
  // is no saved report: the signature has to be judged before the checksum.
  textMode.erase(textMode.begin() + 4);  // "\r\n" became "\n" on the way
  const std::vector<uint8_t> empty;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fragment;
  } cases[] = {
      {"empty", empty, "no es un informe guardado"},
      {"a PDF", Bytes("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"), "no es un informe guardado"},
      {"a definition", Bytes("TITULO 'Ticket'\nBANDA DETALLE\n"), "no es un informe guardado"},
      {"sent in text mode", textMode, "no es un informe guardado"},
      {"next major version", SealReport({}, 2, 0), "version posterior (2.0)"},
      {"major version 0", SealReport({}, 0, 7), "Version desconocida"},
      {"header cut short", std::vector<uint8_t>(kvx::kMagic.begin(), kvx::kMagic.end()),
       "incompleto"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The two version cases are sealed with a good checksum, so the version alone is the reason
    // for refusing them.
    ExpectRefused(c.bytes, c.fragment);
  }
  // The counterpart to the refusals: a sealed file of the current major version with an empty body
  // is accepted.
  EXPECT_EQ(Refusal(SealReport({}, kvx::kMajorVersion, 0)), "") << "no sections: no pages";
}

// The sections of a small valid file, built by hand so each damage case can
// change one thing: numbers {0, 1.5}, strings {"Arial", "hola"}, one font,
// one pen, one picture, and a page with a text and a line.
struct HandMade {
  ByteWriter totals, numbers, strings, fonts, pens, pictures;
  ByteWriter pageHead;  // width, length
  std::vector<std::pair<uint64_t, ByteWriter>> items;
  // Setting this lets the page announce more items than it holds; Build otherwise writes the true
  // count.
  std::optional<uint64_t> itemCount;  // when not items.size()
  // These bytes lie inside the page record and are covered by its length, unlike bodyTail, which
  // follows the record.
  std::vector<uint8_t> pageTail;      // raw, after the items
  std::vector<std::pair<uint64_t, ByteWriter>> extraSections;
  std::vector<uint8_t> bodyTail;  // raw, after the page
  uint16_t minor = kvx::kMinorVersion;
  bool tablesAfterPage = false;  // the format does not forbid it

  HandMade() {
    // The first total is the detail count, read back as 5 below; the second is the page count.
    totals.Zigzag(5);
    totals.Zigzag(1);
    numbers.Varint(2);
    // Items, fonts and pens refer to numbers by index, so in the entries below 0 stands for 0.0
    // and 1 for 1.5.
    numbers.Float64(0);
    numbers.Float64(1.5);
    strings.Varint(2);
    for (std::string s : {"Arial", "hola"}) {
      strings.Varint(s.size());
      strings.Raw(s);
    }
    fonts.Varint(1);
    // Each table entry is framed by its own length, here 3 bytes, so a reader can step over fields
    // it does not know.
    fonts.Framed(Entry({0, 1, fsBold}));  // "Arial", 1.5 pt, bold
    pens.Varint(1);
    pens.Framed(Entry({psDash, 1, 0x7F}));
    pictures.Varint(1);
    // The 3 is the length of the picture data and matches the three letters after it.
    pictures.Framed(Entry({uint8_t(PictureFormat::Jpeg), 2, 4, 3, 'a', 'b', 'c'}));
    pageHead.Varint(1);
    pageHead.Varint(0);
    items.emplace_back(uint64_t(ItemTag::Text), Entry(TextFields()));
    // Four number indexes and then the pen's index; pen 0 is the only one.
    items.emplace_back(uint64_t(ItemTag::Line), Entry({0, 1, 0, 1, 0}));
  }

  // Clip, X, Baseline, font, colour, text, deferred, alignment.
  static std::vector<uint8_t> TextFields() { return {0, 1, 1, 1, 0, 1, 0, 0x12, 1, 0, 0}; }
  // Byte positions in TextFields: the clip takes 0 to 3, X is 4 and Baseline 5. They hold only
  // while each field fits in a one-byte varint, so a larger default value would shift those after
  // it.
  enum TextField { kFont = 6, kColour = 7, kText = 8, kDeferred = 9, kAlign = 10 };
  // The text item with one field's bytes replaced.
  static std::vector<uint8_t> TextWith(TextField field, std::vector<uint8_t> bytes) {
    // The replacement may be longer than the one byte it displaces, as for a colour of five bytes;
    // the record's length is taken from the result when Build writes it.
    std::vector<uint8_t> fields = TextFields();
    fields.erase(fields.begin() + field);
    fields.insert(fields.begin() + field, bytes.begin(), bytes.end());
    return fields;
  }

  static ByteWriter Entry(std::vector<uint8_t> fields) {
    ByteWriter w;
    w.Raw(fields);
    return w;
  }

  std::vector<uint8_t> Build() const {
    ByteWriter body;
    // The extra sections go with the tables, so they too move behind the page when tablesAfterPage
    // is set.
    auto putTables = [&] {
      body.Record(uint64_t(Section::Totals), totals);
      body.Record(uint64_t(Section::Numbers), numbers);
      body.Record(uint64_t(Section::Strings), strings);
      body.Record(uint64_t(Section::Fonts), fonts);
      body.Record(uint64_t(Section::Pens), pens);
      body.Record(uint64_t(Section::Pictures), pictures);
      for (const auto& [tag, section] : extraSections) body.Record(tag, section);
    };
    if (!tablesAfterPage) putTables();
    ByteWriter page;
    page.Raw(pageHead.Bytes());
    // The count is written apart from the items, so a test can make the two disagree.
    page.Varint(itemCount.value_or(items.size()));
    for (const auto& [tag, item] : items) page.Record(tag, item);
    page.Raw(pageTail);
    body.Record(uint64_t(Section::Page), page);
    if (tablesAfterPage) putTables();
    body.Raw(bodyTail);
    // Sealing comes last, so whatever was put into the body is covered by a matching checksum.
    return SealReport(body.Bytes(), kvx::kMajorVersion, minor);
  }
};

TEST(SavedReportDamageTest, HandMadeFileReadsAsBuilt) {
  const SavedDocument document = DecodeReport(HandMade().Build());
  ASSERT_EQ(document.Pages.size(), 1u);
  EXPECT_EQ(document.Totals.DetailCount, 5);
  ASSERT_EQ(document.Pages[0].Items.size(), 2u);
  // Following the references gives these values: string 1 is "hola", font 0 names string 0,
  // "Arial", and number 1, 1.5.
  const auto& text = std::get<TextItem>(document.Pages[0].Items[0]);
  EXPECT_EQ(text.Text, "hola");
  EXPECT_EQ(text.Font, (PageFont{"Arial", 1.5, fsBold}));
  EXPECT_EQ(text.Color, 0x12u);
  EXPECT_EQ(std::get<LineItem>(document.Pages[0].Items[1]).Pen.Style, psDash);
}

// Tables after the page that refers to them read as if they came before it.
TEST(SavedReportDamageTest, TablesAfterThePagesReadAsBeforeThem) {
  HandMade file;
  file.tablesAfterPage = true;
  EXPECT_EQ(Refusal(file.Build()), "");
  testing::ExpectSameDocument(DecodeReport(HandMade().Build()), DecodeReport(file.Build()));
  file.extraSections.emplace_back(uint64_t(Section::Numbers), HandMade::Entry({0}));
  // The repeated table stands behind the page, yet no page may come out first, so the sections
  // have to be looked through before pages are handed on.
  ExpectRefused(file.Build(), "una seccion repetida");
}

// Where a section's payload lies in an encoded file.
struct Extent {
  std::size_t offset, length;
};
// Walks the records as tag, length and payload, and returns the first one with the wanted tag.
Extent PayloadOf(const std::vector<uint8_t>& file, Section wanted) {
  ByteReader body(std::span<const uint8_t>(file).first(file.size() - kvx::kChecksumSize));
  body.Raw(kvx::kHeaderSize);
  while (!body.AtEnd()) {
    const uint64_t tag = body.Varint();
    const uint64_t length = body.Varint();
    // Taken after the tag and length are read and before the payload is skipped, so what remains
    // of the body starts at the payload's first byte.
    const std::size_t offset = file.size() - kvx::kChecksumSize - body.Remaining();
    body.Raw(length);
    if (tag == uint64_t(wanted)) return {offset, static_cast<std::size_t>(length)};
  }
  ADD_FAILURE() << "no such section";
  return {0, 0};
}

// Bytes that another program rewrites while they are read: once a read that
// `when` picks has been served, `change` is made to them.
class ChangingSource final : public ReportSource {
 public:
  using When = std::function<bool(uint64_t offset, std::size_t count)>;
  ChangingSource(std::vector<uint8_t> bytes, When when,
                 std::function<void(std::vector<uint8_t>&)> change)
      : bytes_(std::move(bytes)), size_(bytes_.size()), when_(when), change_(change) {}
  // The size stays as it was at construction even when a change shortens the bytes, so the reader
  // meets short reads and not a smaller file.
  uint64_t Size() const override { return size_; }
  std::size_t ReadAt(uint64_t offset, std::span<uint8_t> into) override {
    // The bytes are copied out before the change is made: the read that triggers it still sees the
    // old content.
    const std::size_t count = MemoryReportSource(bytes_).ReadAt(offset, into);
    if (change_ && when_(offset, into.size())) {
      change_(bytes_);
      // Clearing the change makes it happen once and also stops further calls to when_.
      change_ = nullptr;
    }
    return count;
  }

 private:
  std::vector<uint8_t> bytes_;
  // Has to stay declared after bytes_, since it is initialised from that member's size.
  const uint64_t size_;
  When when_;
  std::function<void(std::vector<uint8_t>&)> change_;
};

TEST(SavedReportDamageTest, BytesChangedAfterTheyWereCheckedAreRefused) {
  const std::vector<uint8_t> file = SmallFile();
  HandMade late;
  late.tablesAfterPage = true;
  const std::vector<uint8_t> lateFile = late.Build();
  const Extent lateStrings = PayloadOf(lateFile, Section::Strings);
  const Extent firstPage = PayloadOf(file, Section::Page);
  const Extent strings = PayloadOf(file, Section::Strings);

  // The first pass ends on the checksum: anything changed after it.
  const ChangingSource::When checked = [size = file.size()](uint64_t offset, std::size_t) {
    // The checksum is the last field of the file, so a read at this offset means that everything
    // before it has been served.
    return offset == size - kvx::kChecksumSize;
  };
  using Change = std::function<void(std::vector<uint8_t>&)>;
  auto flip = [](std::size_t at) { return Change([at](std::vector<uint8_t>& b) { b[at] ^= 1; }); };
  const struct {
    const char* name;
    const std::vector<uint8_t>& bytes;
    ChangingSource::When when;
    Change change;
  } cases[] = {
      {"the version", file, checked, flip(kvx::kMagic.size() + 2)},
      {"a string of the table", file, checked, flip(strings.offset + strings.length - 1)},
      {"the first page", file, checked, flip(firstPage.offset + firstPage.length / 2)},
      {"the last byte checked", file, checked, flip(file.size() - kvx::kChecksumSize - 1)},
      {"cut to half", file, checked, [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
      {"emptied", file, checked, [](std::vector<uint8_t>& b) { b.clear(); }},
      // Its bytes as read ahead for the page differ from those read in turn.
      {"a table after the page, as the second pass begins", lateFile,
       [checkedAll = false, size = lateFile.size()](uint64_t offset, std::size_t) mutable {
         // The read of the checksum only sets the flag, as its offset is not 0; the next read from
         // offset 0 fires. The flag is the lambda's own state, and each source copies the
         // function, so every read starts with it false.
         checkedAll = checkedAll || offset == size - kvx::kChecksumSize;
         return checkedAll && offset == 0;
       },
       flip(lateStrings.offset + lateStrings.length - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A control read with no change: it shows that the source itself reads well, so the refusal
    // below comes from the change alone.
    ChangingSource unchanged(c.bytes, c.when, nullptr);
    EXPECT_EQ(Attempt([&](auto take) { ReadReport(unchanged, take); }).error, "");
    ChangingSource source(c.bytes, c.when, c.change);
    // All cases must end in the same checksum message, even where the changed bytes would also
    // break the parsing.
    EXPECT_EQ(Attempt([&](auto take) { ReadReport(source, take); }).error,
              "ERROR: El informe guardado esta incompleto o corrupto (la suma de control no "
              "coincide)");
  }
}

// What a later minor version may add: fields at the end of records, sections
// and item kinds of its own. This version reads what it knows.
TEST(SavedReportDamageTest, LaterMinorVersionAdditionsAreSkipped) {
  HandMade file;
  file.minor = kvx::kMinorVersion + 3;
  file.fonts = ByteWriter();
  file.fonts.Varint(1);
  // The two 0xEE bytes count in the entry's length, so the reader has to move on by that length
  // and not by the fields it knows.
  file.fonts.Framed(HandMade::Entry({0, 1, fsBold, 0xEE, 0xEE}));
  std::vector<uint8_t> longerText = HandMade::TextFields();
  longerText.insert(longerText.end(), {9, 9, 9});
  // Must come before the insertion below, which shifts the text to index 1.
  file.items[0].second = HandMade::Entry(longerText);
  file.items.insert(file.items.begin(), {uint64_t{77}, HandMade::Entry({1, 2, 3})});
  file.extraSections.emplace_back(uint64_t{99}, HandMade::Entry({4, 5, 6, 7}));

  const SavedDocument document = DecodeReport(file.Build());
  ASSERT_EQ(document.Pages.size(), 1u);
  // The page announces three items; the one with the unknown tag 77 is dropped and leaves no gap,
  // so the text is still the first.
  ASSERT_EQ(document.Pages[0].Items.size(), 2u);
  const auto& text = std::get<TextItem>(document.Pages[0].Items[0]);
  EXPECT_EQ(text.Text, "hola");
  EXPECT_EQ(text.Font, (PageFont{"Arial", 1.5, fsBold}));
}

constexpr uint64_t kHuge = uint64_t{1} << 31;

// Replaces the whole table with a count and raw bytes. The two are not compared, which is what
// lets a case announce more than it supplies.
void SetCount(ByteWriter& table, uint64_t count, std::vector<uint8_t> rest = {}) {
  table = ByteWriter();
  table.Varint(count);
  table.Raw(rest);
}

void ReplaceItem(HandMade& f, std::size_t at, std::vector<uint8_t> fields) {
  f.items[at].second = HandMade::Entry(std::move(fields));
}

// Content that passes the checksum but lies: each case must be refused
// without a crash, a huge allocation or a read past the end.
TEST(SavedReportDamageTest, LyingContentWithAGoodChecksumIsRefused) {
  // Each text is the end of the reader's message after "Informe guardado corrupto: ", so a change
  // of wording there has to be repeated here.
  constexpr const char* kCount = "un numero de elementos imposible";
  constexpr const char* kPastEnd = "una longitud sale del archivo";
  constexpr const char* kBadIndex = "una referencia fuera de su tabla";
  constexpr const char* kNoSuchPicture = "una imagen que no existe";
  constexpr const char* kBadEnum = "un valor de enumeracion desconocido";
  constexpr const char* kBadFlag = "un valor logico desconocido";
  constexpr const char* kOutOfRange = "un numero entero fuera de rango";
  constexpr const char* kTooLong = "un numero entero demasiado largo";
  constexpr const char* kCut = "un registro termina antes de tiempo";
  constexpr const char* kRepeated = "una seccion repetida";
  using Change = std::function<void(HandMade&)>;
  const struct {
    const char* name;
    Change change;
    const char* detail;
  } cases[] = {
      {"2^31 numbers", [](HandMade& f) { SetCount(f.numbers, kHuge); }, kCount},
      {"2^64-1 strings", [](HandMade& f) { SetCount(f.strings, ~uint64_t{0}); }, kCount},
      {"2^31 fonts", [](HandMade& f) { SetCount(f.fonts, kHuge); }, kCount},
      {"2^31 pictures", [](HandMade& f) { SetCount(f.pictures, kHuge); }, kCount},
      {"2^31 items", [](HandMade& f) { f.itemCount = kHuge; }, kCount},
      {"2^31 bars",
       [](HandMade& f) {
         // After the leading 0 come five bytes that form the varint 2^31: four groups of zero bits
         // and then 8 shifted left by 28. No bar follows.
         f.items.emplace_back(uint64_t(ItemTag::Bars),
                              HandMade::Entry({0, 0x80, 0x80, 0x80, 0x80, 0x08}));
       },
       kCount},
      {"string longer than its table",
       [](HandMade& f) {
         // 0xFF 0x7F is the varint 127 + 127 * 128 = 16383, while one byte follows.
         SetCount(f.strings, 1, {0xFF, 0x7F, 'x'});
       },
       kPastEnd},
      {"picture bytes past the entry",
       [](HandMade& f) {
         // The frame length 5 is right; the lie is the inner data length 90, with only one byte of
         // the entry left.
         SetCount(f.pictures, 1, {5, 0, 2, 4, 90, 'a'});
       },
       kPastEnd},
      {"section length past the end",
       [](HandMade& f) {
         // Section tag 50 with the length 0x40 << 14 = 1048576, and nothing behind it in the body.
         f.bodyTail = {50, 0x80, 0x80, 0x40};
       },
       kPastEnd},
      {"item length past the page",
       [](HandMade& f) {
         // With the true count of 2 the reader would have no reason to take the tail as an item.
         // The third item claims 127 bytes and has one.
         f.itemCount = 3;
         f.pageTail = {uint8_t(ItemTag::Text), 0x7F, 0};
       },
       kPastEnd},
      {"number index past its table",
       [](HandMade& f) {
         // The table holds two numbers, so 2 is the first index past its end.
         ReplaceItem(f, 1, {0, 1, 2, 1, 0});
       },
       kBadIndex},
      {"string index past its table",
       [](HandMade& f) { ReplaceItem(f, 0, HandMade::TextWith(HandMade::kText, {2})); }, kBadIndex},
      {"font index past its table",
       [](HandMade& f) { ReplaceItem(f, 0, HandMade::TextWith(HandMade::kFont, {1})); }, kBadIndex},
      {"pen index past its table",
       [](HandMade& f) {
         ReplaceItem(f, 1, {0, 1, 0, 1, 1});
       },
       kBadIndex},
      {"picture reference past its table",
       [](HandMade& f) {
         // The last byte refers to picture 2, while the table holds one picture.
         f.items.emplace_back(uint64_t(ItemTag::Image),
                              HandMade::Entry({0, 0, 0, 0, 0, 0, 0, 0, 2}));
       },
       kNoSuchPicture},
      {"font referring to a missing string",
       [](HandMade& f) {
         // A frame of 3 bytes: string 5 of a table of two, then a valid number index and no style
         // bits.
         SetCount(f.fonts, 1, {3, 5, 1, 0});
       },
       kBadIndex},
      {"unknown pen style",
       [](HandMade& f) {
         // Style 7 is the only bad field; the frame length, the number index and the colour are
         // all acceptable.
         SetCount(f.pens, 1, {3, 7, 1, 0});
       },
       kBadEnum},
      {"unknown deferred value",
       [](HandMade& f) { ReplaceItem(f, 0, HandMade::TextWith(HandMade::kDeferred, {3})); },
       kBadEnum},
      {"unknown alignment",
       [](HandMade& f) { ReplaceItem(f, 0, HandMade::TextWith(HandMade::kAlign, {3})); }, kBadEnum},
      {"unknown picture format",
       [](HandMade& f) {
         SetCount(f.pictures, 1, {4, 4, 0, 0, 0});
       },
       kBadEnum},
      {"filled flag neither 0 nor 1",
       [](HandMade& f) {
         // The sixth byte is the filled flag. A 2 must be refused, not taken as true.
         f.items.emplace_back(uint64_t(ItemTag::Rect), HandMade::Entry({0, 0, 0, 0, 0, 2, 0}));
       },
       kBadFlag},
      {"colour above 32 bits",
       [](HandMade& f) {
         // The five bytes decode to 0x10 << 28 = 2^32, one more than 32 bits can hold.
         ReplaceItem(f, 0, HandMade::TextWith(HandMade::kColour, {0x80, 0x80, 0x80, 0x80, 0x10}));
       },
       kOutOfRange},
      {"page count beyond 32 bits",
       [](HandMade& f) {
         // The writer only appends, so it is started afresh and both totals are written again;
         // only the second, 2^40, is out of range.
         f.totals = ByteWriter();
         f.totals.Zigzag(0);
         f.totals.Zigzag(int64_t{1} << 40);
       },
       kOutOfRange},
      {"varint of eleven bytes",
       [](HandMade& f) {
         SetCount(f.numbers, 0);
         // Ten bytes with the continuation bit set and then an eleventh. Ten groups of seven bits
         // already cover 64 bits, so no valid value needs more.
         f.numbers =
             HandMade::Entry({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
       },
       kTooLong},
      {"item record cut inside a field",
       [](HandMade& f) {
         // Three bytes where a line needs five. The record's length is true, so the reader must
         // stop at the end of the record and not go on into what follows.
         ReplaceItem(f, 1, {0, 1, 0});
       },
       kCut},
      {"table repeated",
       [](HandMade& f) {
         // The second table is a well-formed one with no numbers, so the repeated tag is the only
         // reason to refuse it.
         f.extraSections.emplace_back(uint64_t(Section::Numbers), HandMade::Entry({0}));
       },
       kRepeated},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HandMade file;
    c.change(file);
    ExpectRefused(file.Build(), std::string("ERROR: Informe guardado corrupto: ") + c.detail);
  }
}

// Any byte of a file set to anything, or the file cut anywhere, with the
// checksum made to match: the reader either reads a document or refuses it
// with a KolvexError, and never reads outside the bytes.
TEST(SavedReportDamageTest, ResealedChangesNeverEscapeAsAnythingElse) {
  const std::vector<uint8_t> file = SmallFile();
  const std::size_t end = file.size() - kvx::kChecksumSize;
  // Starts behind the header, so signature and version stay intact and the damage falls on the
  // sections.
  for (std::size_t at = kvx::kHeaderSize; at < end; ++at) {
    for (uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      std::vector<uint8_t> changed = file;
      changed[at] = value;
      Reseal(changed);
      // The result is dropped because both outcomes are allowed. The checks are those inside
      // Refusal: no foreign exception, and the same answer from memory and from the file.
      Refusal(changed);
    }
    std::vector<uint8_t> cut(file.begin(), file.begin() + at);
    // Adds room for a checksum behind the cut, which Reseal then fills in. The first cut leaves a
    // body of no bytes at all.
    cut.resize(at + kvx::kChecksumSize);
    Reseal(cut);
    Refusal(cut);
  }
}

}  // namespace
}  // namespace kolvex
