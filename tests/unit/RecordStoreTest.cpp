/*
 * Checks, down to single bytes, how TQRep stores the values given to it until a run prints them.
 * AlmaceneItem adds an entry (item, two-byte length, text) to a pending record behind Longitud;
 * NuevoRegistro, or a value that cannot join that record, commits it and moves Longitud past it. A
 * committed record starts with its band and entry count, which Records() walks and Bytes() shows
 * raw. Pending values are outside Longitud, so a test commits them before reading records. The
 * cases go from grouping and refused values to growth, clearing and reading back through a run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportFixture.h"

namespace kolvex::testing {
namespace {

// Bands 0 title, 1 detail A (3 labels), 2 sub-detail B (2 labels), 3 detail C (3 labels).
class RecordStore : public ::testing::Test {
 protected:
  void SetUp() override {
    report.InicieDatos();
    AddBand(report, rbTitle, "TIT", 1);
    AddBand(report, rbDetail, "A", 3);
    AddBand(report, rbSubDetail, "B", 2);
    AddBand(report, rbDetail, "C", 3);
  }
  // The range must lie within one block, because the copy runs on from a single pointer. It may
  // cover the pending record, which starts at Longitud.
  std::vector<uint8_t> Bytes(int from, int count) const {
    const uint8_t* bytes = report.Datos.At(from);
    return std::vector<uint8_t>(bytes, bytes + count);
  }
  // Committed records as "band:item,item,..." in buffer order.
  std::vector<std::string> Records() const {
    std::vector<std::string> out;
    // Stops at Longitud, so values still pending do not appear. Positions run on from one block to
    // the next, and p needs no block arithmetic.
    for (int p = 0; p < report.Longitud;) {
      const uint8_t* record = report.Datos.At(p);  // a record lies in one block
      std::string r = std::to_string(record[0]) + ":";
      int n = record[1], at = 2;
      for (int i = 0; i < n; ++i) {
        r += (i ? "," : "") + std::to_string(record[at]);
        // Steps over the item byte, the two length bytes and the text: length bytes 1 and 44 mean
        // 300 bytes of text, 303 in all.
        at += 3 + ((record[at + 1] << 8) | record[at + 2]);
      }
      p += at;
      out.push_back(r);
    }
    return out;
  }
  TQRep report;
};

// Item 0 cannot follow item 2, so the fourth value commits the first three: a 2-byte header and
// three 4-byte entries make 14. The new entry lies at 16 because two bytes ahead of it are left
// for its record's header, which LongRegistro does not count.
TEST_F(RecordStore, WorkedExampleBytes) {
  report.AlmaceneItem(3, 0, "a");
  report.AlmaceneItem(3, 1, "b");
  report.AlmaceneItem(3, 2, "c");
  report.AlmaceneItem(3, 0, "d");
  EXPECT_EQ(Bytes(0, 14), (std::vector<uint8_t>{3, 3, 0, 0, 1, 97, 1, 0, 1, 98, 2, 0, 1, 99}));
  EXPECT_EQ(report.Longitud, 14);
  EXPECT_EQ(Bytes(16, 4), (std::vector<uint8_t>{0, 0, 1, 100}));
  EXPECT_EQ(report.LongRegistro, 4);
  EXPECT_EQ(report.ItemsRegistro, 1);
  EXPECT_EQ(report.Capacidad, 8192);
}

// Band 0 is a title, so its value becomes the label's Caption directly. Capacidad stays 0 because
// only a value that needs a record allocates the first block.
TEST_F(RecordStore, ValueForOncePrintedBandGoesToFieldAndAllocatesNothing) {
  report.AlmaceneItem(0, 0, "Mi tienda");
  EXPECT_EQ(report.Capacidad, 0);
  EXPECT_TRUE(report.Datos.Empty());
  EXPECT_EQ(static_cast<TQRLabel*>(report.Item(0, 0))->Caption, "Mi tienda");
}

struct GroupingCase {
  const char* name;
  std::vector<std::pair<int, int>> values;  // (band, item)
  std::vector<std::string> records;
};

// Uses WithParamInterface because RecordStore already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class RecordGrouping : public RecordStore, public ::testing::WithParamInterface<GroupingCase> {};

// A value joins the pending record only if its band is the same and its item is higher than the
// last one there.
TEST_P(RecordGrouping, CommitsWhereTheNextValueCannotJoin) {
  for (auto [band, item] : GetParam().values) report.AlmaceneItem(band, item, "x");
  // The last values are still pending here, and Records() would miss them.
  report.NuevoRegistro();
  EXPECT_EQ(Records(), GetParam().records);
}

// A title value between two detail values does not split their record, as it never enters the
// store; a value for another stored band does. The names returned become test names, so gtest
// needs them unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordGrouping,
    ::testing::Values(GroupingCase{"DescendingItems", {{1, 2}, {1, 1}}, {"1:2", "1:1"}},
                      GroupingCase{"AscendingItems", {{1, 1}, {1, 2}}, {"1:1,2"}},
                      GroupingCase{
                          "OtherBandBetween", {{1, 0}, {2, 0}, {1, 1}}, {"1:0", "2:0", "1:1"}},
                      GroupingCase{"TitleValueBetween", {{1, 0}, {0, 0}, {1, 1}}, {"1:0,1"}},
                      GroupingCase{"SameItemTwice", {{1, 1}, {1, 1}}, {"1:1", "1:1"}},
                      GroupingCase{"TwoDetailBands", {{1, 0}, {3, 0}, {3, 2}}, {"1:0", "3:0,2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A null value is stored like an empty one. Both entries count, so the record takes 2 + 3 + 3 = 8
// bytes.
TEST_F(RecordStore, EmptyOrNoValueStoresThreeByteEntry) {
  report.AlmaceneItem(1, 0, "");
  report.AlmaceneItem(1, 1, nullptr);
  report.NuevoRegistro();
  EXPECT_EQ(Bytes(0, 8), (std::vector<uint8_t>{1, 2, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(report.Longitud, 8);
}

// 300 is 1 * 256 + 44. Nothing is committed yet, so the pending record starts at 0 and its first
// entry at 2.
TEST_F(RecordStore, LengthIsStoredHighByteFirst) {
  report.AlmaceneItem(1, 0, std::string(300, 'z').c_str());
  EXPECT_EQ(Bytes(2, 3), (std::vector<uint8_t>{0, 1, 44}));
}

struct GrowthCase {
  int secondLength;
  int capacity;
};

class RecordGrowth : public RecordStore, public ::testing::WithParamInterface<GrowthCase> {};

// After "ab" (5 bytes pending) a value of L bytes needs 5 + L + 6 bytes.
TEST_P(RecordGrowth, GrowsOnlyWhenTheEntryWouldNotFit) {
  report.AlmaceneItem(1, 0, "ab");
  EXPECT_EQ(report.Capacidad, 8192);
  report.AlmaceneItem(1, 1, std::string(GetParam().secondLength, 'v').c_str());
  EXPECT_EQ(report.Capacidad, GetParam().capacity);
  report.NuevoRegistro();
  EXPECT_EQ(Records(), std::vector<std::string>{"1:0,1"});
}

// 8181 needs 5 + 8181 + 6 = 8192 bytes and just fits; one byte more takes a second step. 20000
// needs 20011, which is three steps, and 65535 needs 65546, ten bytes more than eight steps, so
// nine.
INSTANTIATE_TEST_SUITE_P(Boundaries, RecordGrowth,
                         ::testing::Values(GrowthCase{8181, 8192}, GrowthCase{8182, 16384},
                                           GrowthCase{20000, 24576}, GrowthCase{65535, 73728}));

// Band 1 has items 0 to 2 and the last band is 3, so (1 , 3) and (4 , 0) are the first indexes out
// of range. A refusal leaves the pending record with its one entry of 3 + 4 bytes.
TEST_F(RecordStore, UnknownItemIsReportedAndNothingStored) {
  MessageCapture capture;
  report.AlmaceneItem(1, 0, "kept");
  for (auto [band, item] : std::vector<std::pair<int, int>>{{2, 9}, {-1, 0}, {1, 3}, {4, 0}})
    report.AlmaceneItem(band, item, "x");
  EXPECT_EQ(
      capture.messages,
      (std::vector<std::string>{"ERROR: Item no existe (2 , 9)", "ERROR: Item no existe (-1 , 0)",
                                "ERROR: Item no existe (1 , 3)", "ERROR: Item no existe (4 , 0)"}));
  EXPECT_EQ(GetLastError(), "ERROR: Item no existe (4 , 0)");
  EXPECT_EQ(report.LongRegistro, 7);
  EXPECT_EQ(report.ItemsRegistro, 1);
}

// 65536 is one more than two length bytes can express. The refusal does not close the pending
// record, so item 2 still joins item 0.
TEST_F(RecordStore, ValueLongerThanTheFormatHoldsIsRefused) {
  MessageCapture capture;
  report.AlmaceneItem(1, 0, "first");
  report.AlmaceneItem(1, 1, std::string(65536, 'v').c_str());
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0].rfind("ERROR: Valor demasiado largo (1 , 1)", 0), 0u);
  report.AlmaceneItem(1, 2, "third");
  report.NuevoRegistro();
  EXPECT_EQ(Records(), std::vector<std::string>{"1:0,2"});
}

// A band printed once takes its value at once, under the same limit.
TEST_F(RecordStore, ValueLongerThanTheLimitIsRefusedForABandPrintedOnceToo) {
  MessageCapture capture;
  report.AlmaceneItem(0, 0, "kept");
  report.AlmaceneItem(0, 0, std::string(65536, 'v').c_str());
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0], "ERROR: Valor demasiado largo (0 , 0): 65536 bytes, maximo 65535");
  // Refers to the label itself, so the checks below see whether a refused value touched its
  // Caption and whether one of exactly 65535 bytes replaced it.
  auto& title = static_cast<TQRLabel&>(*report.Item(0, 0));
  EXPECT_EQ(title.Caption, "kept");
  report.AlmaceneItem(0, 0, std::string(65535, 'v').c_str());
  EXPECT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(title.Caption.size(), 65535u);
}

// Band, item and entry count take one byte each in a record, so 255 is the highest value for each.
// A band index of 256 is refused before anything is allocated.
TEST(RecordStoreLimits, IndexesAboveOneByteAndTheEntryAfter255AreRefused) {
  TQRep report;
  report.InicieDatos();
  for (int i = 0; i < 256; ++i) AddBand(report, rbTitle, "");
  AddBand(report, rbDetail, "W", 1);  // band index 256
  MessageCapture capture;
  report.AlmaceneItem(256, 0, "x");
  EXPECT_EQ(report.Capacidad, 0);
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0], "ERROR: Indice demasiado alto para guardar datos (256 , 0)");

  TQRep small;
  small.InicieDatos();
  AddBand(small, rbDetail, "D", 257);
  // Items 0 to 254 fill the count. Item 255 has an index that fits but would be entry 256, and
  // item 256 does not fit the index byte. With the message from the first report, the capture then
  // holds three.
  for (int i = 0; i < 257; ++i) small.AlmaceneItem(0, i, "v");
  ASSERT_EQ(capture.messages.size(), 3u);  // the 256th entry and item 256 are refused
  small.NuevoRegistro();
  // A count that had wrapped would read 0 here. The 255 entries take 3 + 1 bytes each.
  EXPECT_EQ(small.Datos.At(0)[1], 255);
  EXPECT_EQ(small.Longitud, 2 + 255 * 4);
}

// A long document's block grows in whole steps, but by a quarter of itself
// once large: step by step, a heap that cannot grow it in place copies it
// whole every 8 KiB, and a million lines took minutes.
TEST_F(RecordStore, ALargeBlockGrowsByAQuarterInWholeSteps) {
  std::vector<int32_t> capacities;
  const std::string value(200, 'v');
  while (report.Capacidad < (8 << 20)) {
    report.AlmaceneItem(1, 0, value.c_str());
    report.NuevoRegistro();
    if (capacities.empty() || capacities.back() != report.Capacidad)
      capacities.push_back(report.Capacidad);
  }
  for (std::size_t i = 1; i < capacities.size(); ++i) {
    EXPECT_EQ(capacities[i] % 8192, 0) << capacities[i];
    // Up to 32768 a quarter is no more than one step, so the step is the minimum; beyond that the
    // quarter is. From 65536 the next capacity must be at least 81920.
    EXPECT_GE(capacities[i] - capacities[i - 1], std::max(8192, capacities[i - 1] / 4))
        << capacities[i - 1] << " -> " << capacities[i];
  }
  // Growing by 8192 each time would pass through 1024 capacities on the way to 8 MiB.
  EXPECT_LT(capacities.size(), 40u);
}

TEST_F(RecordStore, ClearingShrinksABlockAboveOneStep) {
  report.AlmaceneItem(1, 0, std::string(20000, 'v').c_str());
  report.NuevoRegistro();
  EXPECT_EQ(report.Capacidad, 24576);
  report.LimpieDatos();
  EXPECT_EQ(report.Capacidad, 8192);
  EXPECT_EQ(report.Longitud, 0);
  EXPECT_EQ(report.LongRegistro, 0);
  // Still pending when the store is cleared. A block that is already one step long is kept.
  report.AlmaceneItem(1, 0, "a");
  report.LimpieDatos();
  EXPECT_EQ(report.Capacidad, 8192);
  EXPECT_FALSE(report.Datos.Empty());
}

// Past one block the store grows by new blocks: nothing committed moves, and
// the record pending when a block fills moves whole into the next one. Each
// record's values, read back through a run, say which record it is.
TEST_F(RecordStore, RecordsReadBackWholeAcrossBlocks) {
  const std::string filler(300, 'f');
  const uint8_t* first = nullptr;
  int records = 0;
  auto store = [&](int n) {
    // Three values a record, the middle one long, so blocks end mid-record.
    report.AlmaceneItem(1, 0, ("r" + std::to_string(n)).c_str());
    report.AlmaceneItem(1, 1, (filler + std::to_string(n)).c_str());
    report.AlmaceneItem(1, 2, std::to_string(n * 7).c_str());
  };
  while (report.Datos.Count() < 4) {
    store(records++);
    // The address is taken only once Capacidad reaches kInPlaceLimit. Below that the single block
    // may still move as it grows, and a pointer into it would go stale.
    if (!first && report.Capacidad >= RecordBlocks::kInPlaceLimit) first = report.Datos.At(0);
  }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(report.Datos.At(0), first) << "a committed record moved";
  EXPECT_EQ(report.Capacidad % 8192, 0);
  EXPECT_EQ(report.Datos.Size(), report.Capacidad);

  std::vector<std::string> printed = RunAll(report);
  ASSERT_EQ(printed.front(), "TIT[]");
  // With the title gone, printed[n] is record n.
  printed.erase(printed.begin());
  ASSERT_EQ(printed.size(), static_cast<std::size_t>(records));
  // Compares whole lines at both ends and in the middle. The loop after it checks the number of
  // every record, and the closing bar keeps r1 from matching r10.
  for (int n : {0, records / 2, records - 2, records - 1})
    EXPECT_EQ(printed[n], "A[r" + std::to_string(n) + "|" + filler + std::to_string(n) + "|" +
                              std::to_string(n * 7) + "]");
  for (int n = 0; n < records; ++n)
    ASSERT_EQ(printed[n].rfind("A[r" + std::to_string(n) + "|", 0), 0u) << n;
}

// Entries larger than the quarter step: the new block takes the record whole,
// with the entries given before the one that did not fit.
TEST_F(RecordStore, LongEntriesBeyondTheLastBlockMoveTheirRecordWhole) {
  const std::string filler(60000, 'f');
  // Into the second block, then until it has less room than the record needs.
  while (report.Datos.Count() < 2 || report.Datos.FreeBehind(report.Longitud) > 100000) {
    report.AlmaceneItem(1, 0, "x");
    report.AlmaceneItem(1, 1, filler.c_str());
    report.NuevoRegistro();
  }
  // The record stored next needs 131085 bytes and at most 100000 are free, so it cannot be
  // finished in this block.
  const std::size_t blocks = report.Datos.Count();
  const int32_t at = report.Longitud;
  report.AlmaceneItem(3, 0, "head");
  for (int i = 1; i < 3; ++i)
    report.AlmaceneItem(3, i, std::string(65535, static_cast<char>('a' + i)).c_str());
  report.NuevoRegistro();
  EXPECT_GT(report.Datos.Count(), blocks);
  // The difference is exactly the record's size, so the room left unused in the old block takes up
  // no positions.
  EXPECT_EQ(report.Longitud - at, 2 + 3 + 4 + 2 * (3 + 65535));
  EXPECT_EQ(Records().back(), "3:0,1,2");
  EXPECT_EQ(Bytes(at, 9), (std::vector<uint8_t>{3, 3, 0, 0, 4, 'h', 'e', 'a', 'd'}));
  const uint8_t* record = report.Datos.At(at);
  EXPECT_EQ(record[report.Longitud - at - 1], 'c');
  // 9 bytes of header and first entry, then 3 bytes ahead of the second text, whose last byte is
  // 65534 further on.
  EXPECT_EQ(record[9 + 3 + 65534], 'b');
}

TEST_F(RecordStore, ClearingAfterManyBlocksKeepsOneOfOneStep) {
  const std::string value(500, 'v');
  while (report.Datos.Count() < 3) report.AlmaceneItem(1, 0, value.c_str());
  // Each repeat of item 0 committed the value before it, so the last one is still pending here and
  // has to go too.
  report.LimpieDatos();
  EXPECT_EQ(report.Datos.Count(), 1u);
  EXPECT_EQ(report.Capacidad, 8192);
  EXPECT_EQ(report.Datos.Size(), 8192);
  EXPECT_EQ(report.Longitud, 0);
  report.AlmaceneItem(1, 0, "a");
  report.AlmaceneItem(1, 1, "b");
  report.NuevoRegistro();
  EXPECT_EQ(Bytes(0, 10), (std::vector<uint8_t>{1, 2, 0, 0, 1, 97, 1, 0, 1, 98}));
  // The third label was given no value and prints as a space. Nothing of the cleared records comes
  // back.
  EXPECT_EQ(RunAll(report), (std::vector<std::string>{"TIT[]", "A[a|b| ]"}));
}

// Item 1 could have joined item 0, but the run committed that record. So b opens a new one, which
// c then joins.
TEST_F(RecordStore, ValuesAfterARunStartANewRecord) {
  report.AlmaceneItem(1, 0, "a");
  RunAll(report);
  report.AlmaceneItem(1, 1, "b");
  report.AlmaceneItem(1, 2, "c");
  report.NuevoRegistro();
  EXPECT_EQ(Records(), (std::vector<std::string>{"1:0", "1:1,2"}));
}

}  // namespace
}  // namespace kolvex::testing
