/*
 * Checks which paper the engine takes from a CUPS media name, and which from the default printer.
 * The name cases call the conversion directly. The queue cases change a test server's queues with
 * admin commands, then read the default printer's paper on a new thread. Both end in ExpectPaper,
 * which compares the paper found with the one in a MediaCase.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CupsFixture.h"
#include "platform/posix/CupsMedia.h"

namespace kolvex::testing {
namespace {

struct MediaCase {
  std::string media;
  std::optional<TQRPaperSize> size;  // none: no paper at all
  // Left at zero where no paper is expected; ExpectPaper returns before it would compare them.
  double widthMM = 0, lengthMM = 0;
};

// GoogleTest finds this by its name and argument type and shows the media name for a parameter,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const MediaCase& c, std::ostream* os) { *os << '"' << c.media << '"'; }

// Two absent papers count as equal and end the comparison. A failed ASSERT_EQ leaves only this
// function, so the caller's loop goes on to its next case.
void ExpectPaper(const std::optional<DefaultPaper>& paper, const MediaCase& c) {
  ASSERT_EQ(paper.has_value(), c.size.has_value());
  if (!paper) return;
  EXPECT_EQ(paper->Size, *c.size);
  EXPECT_NEAR(paper->WidthMM, c.widthMM, 0.01);
  EXPECT_NEAR(paper->LengthMM, c.lengthMM, 0.01);
}

class MediaNames : public ::testing::TestWithParam<MediaCase> {};

TEST_P(MediaNames, GiveTheEnginesPaper) { ExpectPaper(PaperOfMedia(GetParam().media), GetParam()); }

// PWG names and PPD names lead to the same paper. Inches are converted at 25.4 mm: 8.5 x 14 gives
// 215.9 x 355.6. The JIS B5 is the engine's B5, the smaller ISO one is not. In a comma-separated
// list an unknown name is passed over for the next.
INSTANTIATE_TEST_SUITE_P(
    PwgAndPpd, MediaNames,
    ::testing::Values(MediaCase{"iso_a4_210x297mm", TQRPaperSize::A4, 210, 297},
                      MediaCase{"A4", TQRPaperSize::A4, 210, 297},
                      MediaCase{"Letter", TQRPaperSize::Letter, 215.9, 279.4},
                      MediaCase{"na_legal_8.5x14in", TQRPaperSize::Legal, 215.9, 355.6},
                      MediaCase{"Tabloid", TQRPaperSize::Tabloid, 279.4, 431.8},
                      MediaCase{"na_foolscap_8.5x13in", TQRPaperSize::Folio, 215.9, 330.2},
                      MediaCase{"jis_b5_182x257mm", TQRPaperSize::B5, 182, 257},
                      // Sizes the engine has no name for keep their own.
                      MediaCase{"iso_b5_176x250mm", TQRPaperSize::Custom, 176, 250},
                      MediaCase{"om_folio_210x330mm", TQRPaperSize::Custom, 210, 330},
                      MediaCase{"custom_80x200mm_80x200mm", TQRPaperSize::Custom, 80, 200},
                      MediaCase{"Custom.80x200mm", TQRPaperSize::Custom, 80, 200},
                      MediaCase{"no-such-paper,iso_a5_148x210mm", TQRPaperSize::A5, 148, 210},
                      MediaCase{"no-such-paper", std::nullopt}, MediaCase{"", std::nullopt}));

// One queue per media default; each in turn becomes the server's default.
class CupsDefaultPaper : public CupsServerTest {
 protected:
  // An entry is a queue name, followed by a colon and its media default where it has one.
  std::vector<std::string> Queues() const override {
    return {"SinMedia", "A5:iso_a5_148x210mm", "Carta:na_letter_8.5x11in",
            "Rollo:custom_80x200mm_80x200mm"};
  }
};

TEST_F(CupsDefaultPaper, IsTheDefaultQueuesMedia) {
  // The media text is empty here because ExpectPaper does not read it; the queue name identifies
  // the case.
  const std::pair<std::string, MediaCase> cases[] = {
      {"A5", {"", TQRPaperSize::A5, 148, 210}},
      {"Carta", {"", TQRPaperSize::Letter, 215.9, 279.4}},
      {"Rollo", {"", TQRPaperSize::Custom, 80, 200}},
      {"SinMedia", {"", TQRPaperSize::A4, 210, 297}},  // the PPD's default page size
  };
  for (const auto& [queue, expected] : cases) {
    ASSERT_TRUE(Admin("-d " + queue));
    SCOPED_TRACE(queue);
    ExpectPaper(OnNewThread([] { return ReadDefaultPrinterPaper(); }), expected);
  }
}

// Removing SinMedia and Carta leaves A5 and Rollo with no default set, and the paper expected is
// that of A5.
TEST_F(CupsDefaultPaper, FirstQueueWhenNoneIsTheDefault) {
  ASSERT_TRUE(Admin("-x SinMedia"));  // the default so far
  ASSERT_TRUE(Admin("-x Carta"));
  ExpectPaper(OnNewThread([] { return ReadDefaultPrinterPaper(); }),
              {"", TQRPaperSize::A5, 148, 210});
}

// No queue with a media default of its own: the listing carries no media and
// the paper is the driver's default page size.
class CupsDriverPaper : public CupsServerTest {
 protected:
  std::vector<std::string> Queues() const override { return {"Solo"}; }
};

TEST_F(CupsDriverPaper, IsTheDriversPageSize) {
  ExpectPaper(OnNewThread([] { return ReadDefaultPrinterPaper(); }),
              {"", TQRPaperSize::A4, 210, 297});
  // A second, different page size shows that the A4 above came from the driver's setting and is
  // not a fixed fallback.
  ASSERT_TRUE(Admin("-p Solo -o PageSize=Legal"));
  ExpectPaper(OnNewThread([] { return ReadDefaultPrinterPaper(); }),
              {"", TQRPaperSize::Legal, 215.9, 355.6});
}

}  // namespace
}  // namespace kolvex::testing
