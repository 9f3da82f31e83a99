// The paper a print asks the driver for, against drivers of every kind: the
// driver's answers come from this file's FakeDriver, linked in place of the
// spooler's (PrinterDriver.cpp is not part of this binary).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/PaperChoice.h"
#include "platform/win32/PrinterDriver.h"

namespace kolvex {
namespace {

// A driver as DocumentProperties and DeviceCapabilities show one.
struct FakeDriver {
  std::vector<DriverPaper> Papers;
  bool TakesOwnSizes = true;
  std::set<short> Refused;  // codes it answers with no settings at all
  short DefaultCode = DMPAPER_A4;
  std::vector<short> Asked;  // codes merged, in order
};
FakeDriver g_driver;

void UseDriver(std::vector<DriverPaper> papers, bool takesOwnSizes, std::set<short> refused) {
  g_driver = FakeDriver{};
  g_driver.Papers = std::move(papers);
  g_driver.TakesOwnSizes = takesOwnSizes;
  g_driver.Refused = std::move(refused);
}

DevMode Base() {
  std::vector<unsigned char> bytes(sizeof(DEVMODEA) + 16, 0);  // with a private part
  auto* mode = reinterpret_cast<DEVMODEA*>(bytes.data());
  mode->dmSize = sizeof(DEVMODEA);
  mode->dmDriverExtra = 16;
  mode->dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES;
  mode->dmPaperSize = g_driver.DefaultCode;
  mode->dmOrientation = DMORIENT_PORTRAIT;
  mode->dmCopies = 3;
  bytes.back() = 0x5A;
  return DevMode(std::move(bytes));
}

}  // namespace

// The driver's merge: its answer to the settings asked for.
DevMode MergedDevMode(const std::string&, HANDLE, const DevMode& wanted) {
  const DEVMODEA* asked = wanted.get();
  g_driver.Asked.push_back(asked->dmPaperSize);
  if (g_driver.Refused.count(asked->dmPaperSize)) return {};
  DevMode merged = wanted;
  DEVMODEA* mode = merged.get();
  if (mode->dmPaperSize == DMPAPER_USER && !g_driver.TakesOwnSizes) {
    // As many drivers do: its default paper instead, the sizes dropped.
    mode->dmPaperSize = g_driver.DefaultCode;
    mode->dmFields &= ~static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH);
  }
  return merged;
}

std::vector<DriverPaper> DriverPapers(const std::string&, HANDLE) { return g_driver.Papers; }

namespace {

// Drivers number their own papers above DMPAPER_USER.
constexpr short kReceipt80x200 = 301, kReceipt80x297 = 302, kCard100x200 = 303, kWide300x100 = 304;

struct PaperCase {
  const char* What;
  double WidthMM, LengthMM;
  std::vector<DriverPaper> Papers;
  bool TakesOwnSizes;
  std::set<short> Refused;
  // What the print gets.
  short Code;
  short Orientation;
  long OwnWidth = 0, OwnLength = 0;  // tenths, for DMPAPER_USER
};

const std::vector<DriverPaper> kOffice = {
    {DMPAPER_A4, 2100, 2970}, {DMPAPER_LETTER, 2159, 2794}, {DMPAPER_A5, 1480, 2100}};
const std::vector<DriverPaper> kReceipts = {{kReceipt80x200, 800, 2000},
                                            {kReceipt80x297, 800, 2970},
                                            {kCard100x200, 1000, 2000},
                                            {kWide300x100, 3000, 1000}};

TEST(PaperChoiceTest, EachPageGetsThePaperTheDriverCanGive) {
  const PaperCase cases[] = {
      {"A4 by its code", 210, 297, kOffice, true, {}, DMPAPER_A4, DMORIENT_PORTRAIT},
      {"A4 on its side", 297, 210, kOffice, true, {}, DMPAPER_A4, DMORIENT_LANDSCAPE},
      {"letter", 215.9, 279.4, kOffice, true, {}, DMPAPER_LETTER, DMORIENT_PORTRAIT},
      {"legal, which the driver does not list",
       215.9,
       355.6,
       kOffice,
       true,
       {},
       DMPAPER_LEGAL,
       DMORIENT_PORTRAIT},
      {"A4 within half a millimetre",
       210.4,
       296.6,
       kOffice,
       true,
       {},
       DMPAPER_A4,
       DMORIENT_PORTRAIT},
      {"a millimetre off A4 is a size of its own",
       211,
       297,
       kOffice,
       true,
       {},
       DMPAPER_USER,
       DMORIENT_PORTRAIT,
       2110,
       2970},
      {"a receipt the driver lists",
       80,
       200,
       kReceipts,
       true,
       {},
       kReceipt80x200,
       DMORIENT_PORTRAIT},
      {"a listed paper on its side",
       100,
       300,
       kReceipts,
       true,
       {},
       kWide300x100,
       DMORIENT_LANDSCAPE},
      {"A4 refused by code: the listed paper of its size",
       210,
       297,
       {{300, 2100, 2970}},
       true,
       {DMPAPER_A4},
       300,
       DMORIENT_PORTRAIT},
      {"a size of its own",
       80,
       150,
       kReceipts,
       true,
       {},
       DMPAPER_USER,
       DMORIENT_PORTRAIT,
       800,
       1500},
      {"no own sizes: the smallest paper that holds it",
       80,
       150,
       kReceipts,
       false,
       {},
       kReceipt80x200,
       DMORIENT_PORTRAIT},
      {"no own sizes: of two that hold it, the smaller",
       90,
       150,
       kReceipts,
       false,
       {},
       kCard100x200,
       DMORIENT_PORTRAIT},
      {"no own sizes: a wide paper as it lies",
       250,
       90,
       kReceipts,
       false,
       {},
       kWide300x100,
       DMORIENT_PORTRAIT},
      {"no own sizes: held turned",
       90,
       280,
       {{kWide300x100, 3000, 1000}},
       false,
       {},
       kWide300x100,
       DMORIENT_LANDSCAPE},
      {"no own sizes and nothing holds it: the driver's default",
       500,
       700,
       kReceipts,
       false,
       {},
       DMPAPER_A4,
       DMORIENT_PORTRAIT},
      {"no own sizes, the holding paper refused: the default",
       80,
       150,
       {{kReceipt80x200, 800, 2000}},
       false,
       {kReceipt80x200},
       DMPAPER_A4,
       DMORIENT_PORTRAIT},
  };
  for (const PaperCase& c : cases) {
    SCOPED_TRACE(c.What);
    UseDriver(c.Papers, c.TakesOwnSizes, c.Refused);
    const DevMode base = Base();
    const DevMode chosen = DevModeForPage("Caja", nullptr, base, c.WidthMM, c.LengthMM);
    ASSERT_FALSE(chosen.empty());
    const DEVMODEA* mode = chosen.get();
    EXPECT_EQ(mode->dmPaperSize, c.Code);
    EXPECT_EQ(mode->dmOrientation, c.Orientation);
    EXPECT_TRUE(mode->dmFields & DM_PAPERSIZE);
    const DWORD sizes = DM_PAPERWIDTH | DM_PAPERLENGTH;
    if (c.Code == DMPAPER_USER) {
      EXPECT_EQ(mode->dmFields & sizes, sizes);
      EXPECT_EQ(mode->dmPaperWidth, c.OwnWidth);
      EXPECT_EQ(mode->dmPaperLength, c.OwnLength);
    } else {
      EXPECT_EQ(mode->dmFields & sizes, 0u) << "no size of its own beside a paper code";
    }
    // The rest of the settings, the driver's private part too, stay as they were.
    EXPECT_EQ(mode->dmCopies, 3);
    EXPECT_EQ(mode->dmDriverExtra, 16);
    const auto* bytes = reinterpret_cast<const unsigned char*>(mode);
    EXPECT_EQ(bytes[sizeof(DEVMODEA) + 15], 0x5A);
  }
}

// A standard paper is asked for by code first; the listed papers are read
// only when that fails, and a size of its own before a bigger paper.
TEST(PaperChoiceTest, AsksInTheOrderThatWastesNoPaper) {
  struct OrderCase {
    const char* What;
    double WidthMM, LengthMM;
    bool TakesOwnSizes;
    std::vector<short> Asked;
  };
  const OrderCase cases[] = {
      {"standard", 210, 297, true, {DMPAPER_A4}},
      {"listed", 80, 200, true, {kReceipt80x200}},
      {"own size", 80, 150, true, {DMPAPER_USER}},
      {"own size refused, then the holding one", 80, 150, false, {DMPAPER_USER, kReceipt80x200}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.What);
    UseDriver(kReceipts, c.TakesOwnSizes, {});
    DevModeForPage("Caja", nullptr, Base(), c.WidthMM, c.LengthMM);
    EXPECT_EQ(g_driver.Asked, c.Asked);
  }
}

TEST(PaperChoiceTest, ADriverThatGivesNoSettingsGetsNone) {
  UseDriver(kOffice, true, {});
  EXPECT_TRUE(DevModeForPage("Caja", nullptr, DevMode{}, 210, 297).empty());
  EXPECT_TRUE(g_driver.Asked.empty());
  // One that refuses every request keeps its own settings.
  UseDriver(kOffice, true, {DMPAPER_A4, DMPAPER_USER});
  const DevMode kept = DevModeForPage("Caja", nullptr, Base(), 210, 297);
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.get()->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(kept.get()->dmCopies, 3);
}

}  // namespace
}  // namespace kolvex
