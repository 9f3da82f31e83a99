// The engine on the services it is given: fakes here, the system's in the library.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeSystem.h"
#include "engine/KolvexError.h"
#include "engine/Messages.h"
#include "engine/QRPrinter.h"
#include "engine/SysDataText.h"
#include "model/RepDef.h"
#include "parser/ReaderState.h"
#include "parser/ReportStatements.h"

namespace kolvex::testing {
namespace {

struct DefaultsCase {
  ReportDefaults defaults;
  TQRPaperSize size;
  double width, length;
};

TEST(ReportDefaultsTest, ANewReportStartsWithTheDefaultsItIsGiven) {
  const std::vector<DefaultsCase> cases = {
      {ReportDefaults{}, TQRPaperSize::A4, 210, 297},
      {ReportDefaults{TQRUnit::Inches, TQRPaperSize::Letter}, TQRPaperSize::Letter, 215.9, 279.4},
      {ReportDefaults{TQRUnit::MM, TQRPaperSize::Custom, 80, 3276}, TQRPaperSize::Custom, 80, 3276},
      // A default printer that names no standard size keeps A4's dimensions.
      {ReportDefaults{TQRUnit::MM, TQRPaperSize::Default}, TQRPaperSize::Default, 210, 297},
  };
  for (const DefaultsCase& c : cases) {
    TQRep report(c.defaults);
    EXPECT_EQ(report.Units, c.defaults.Units);
    EXPECT_EQ(report.Page.PaperSize(), c.size);
    EXPECT_NEAR(report.Page.Width(), c.width, 0.05);
    EXPECT_NEAR(report.Page.Length(), c.length, 0.05);
  }
}

struct SystemPaperCase {
  const char* definition;
  bool asks;  // whether the page's paper needs the system's
  TQRPaperSize size;
  double width, length;
};

// The system's paper (the default printer's, from the print server) is asked
// only for a report whose definition leaves the paper open, and only when the
// page is read or changed; a standard size makes the question moot.
TEST(ReportDefaultsTest, TheSystemPaperIsAskedOnlyWhenThePageNeedsIt) {
  const std::vector<SystemPaperCase> cases = {
      {"PAPEL A5", false, TQRPaperSize::A5, 148, 210},
      {"PAPEL A5 PAPEL DEFAULT", false, TQRPaperSize::Default, 148, 210},
      {"TITULO t", true, TQRPaperSize::Custom, 80, 3276},
      {"PAPEL DEFAULT", true, TQRPaperSize::Default, 80, 3276},
      {"PAPEL 76", true, TQRPaperSize::Custom, 76, 3276},
      {"PAPEL 76 200", true, TQRPaperSize::Custom, 76, 200},
  };
  for (const SystemPaperCase& c : cases) {
    SCOPED_TRACE(c.definition);
    int asked = 0;
    ReportDefaults defaults;
    defaults.SystemPaper = [&asked]() -> std::optional<PaperChoice> {
      ++asked;
      return PaperChoice{TQRPaperSize::Custom, 80, 3276};
    };
    TQRep report(defaults);
    ReaderState state(c.definition);
    state.SigToken();
    LeaReporte(report, state);
    EXPECT_TRUE(c.asks || asked == 0) << "asked before the page was read";
    EXPECT_EQ(report.Page.PaperSize(), c.size);
    EXPECT_NEAR(report.Page.Width(), c.width, 0.05);
    EXPECT_NEAR(report.Page.Length(), c.length, 0.05);
    EXPECT_EQ(asked > 0, c.asks);
  }
  // No paper from the system: the defaults' own.
  ReportDefaults letter{TQRUnit::Inches, TQRPaperSize::Letter};
  letter.SystemPaper = [] { return std::optional<PaperChoice>(); };
  TQRep report(letter);
  EXPECT_EQ(report.Page.PaperSize(), TQRPaperSize::Letter);
  EXPECT_NEAR(report.Page.Width(), 215.9, 0.05);
}

// A report that follows the current printer reads the printer list only
// when its printer is asked for, and then gives the current printer's index.
TEST(ReportDefaultsTest, AReportFollowingTheCurrentPrinterListsPrintersOnlyWhenAsked) {
  FakeSystem fake;
  int lists = 0;
  SystemServices services;
  services.ListPrinters = [&lists] {
    ++lists;
    return PrinterList{{"Caja", "Oficina"}, 1};
  };
  fake.Install(services);
  TQRep report;
  report.PrinterSettings.FollowCurrentPrinter();
  EXPECT_EQ(lists, 0);
  EXPECT_EQ(report.PrinterSettings.PrinterIndex(), 1);
  TQRPrinter::Instance().SelectPrinter(0);
  EXPECT_EQ(report.PrinterSettings.PrinterIndex(), 0);
  report.PrinterSettings.SetPrinterIndex(1);
  TQRPrinter::Instance().SelectPrinter(-1);
  EXPECT_EQ(report.PrinterSettings.PrinterIndex(), 1);
  EXPECT_EQ(lists, 1);
  fake.Install(SystemServices{});
  TQRep unlisted;
  unlisted.PrinterSettings.FollowCurrentPrinter();
  EXPECT_EQ(unlisted.PrinterSettings.PrinterIndex(), -1);
}

TEST(SystemServicesTest, TheEngineUsesTheInstalledServices) {
  FakeSystem fake;
  std::vector<std::string> boxes;
  SystemServices services;
  services.FormatShortDate = [](std::time_t) { return std::string("24-12-26"); };
  services.FormatShortTime = [](std::time_t) { return std::string("7h05"); };
  services.ShowMessageBox = [&boxes](const std::string& text) {
    boxes.push_back(text);
    return true;
  };
  services.ListPrinters = [] { return PrinterList{{"Caja", "Oficina"}, 1}; };
  services.DecodePicture = [](TPicture& picture) { picture.Width = 7; };
  fake.Install(services);

  const RunClock clock = ReadRunClock(0);
  EXPECT_EQ(clock.DateTime, "24-12-26 7h05");
  ShowMessage("Informe listo");
  EXPECT_EQ(boxes, std::vector<std::string>{"Informe listo"});
  EXPECT_EQ(TQRPrinter::Instance().Printers(), (std::vector<std::string>{"Caja", "Oficina"}));
  EXPECT_EQ(TQRPrinter::Instance().CurrentIndex(), 1);
  TPicture picture;
  SystemDecodePicture(picture);
  EXPECT_EQ(picture.Width, 7);
}

TEST(SystemServicesTest, ReplacingThePrintersForgetsTheOldListAndChoice) {
  FakeSystem fake;
  fake.SetPrinters({"A", "B", "C"});
  TQRPrinter::Instance().SelectPrinter(2);
  EXPECT_EQ(TQRPrinter::Instance().CurrentIndex(), 2);
  fake.SetPrinters({"D"});
  EXPECT_EQ(TQRPrinter::Instance().Printers(), std::vector<std::string>{"D"});
  EXPECT_EQ(TQRPrinter::Instance().CurrentIndex(), 0);
}

// The list read again as a call asks: a system that could not be asked is
// asked once more, a printer added since comes after the known ones (reports
// and the current choice hold positions), and a failed reading keeps them.
TEST(SystemServicesTest, ReadingThePrintersAgainKeepsTheirPlaces) {
  FakeSystem fake;
  auto answer = std::make_shared<PrinterList>();
  auto asked = std::make_shared<int>(0);
  SystemServices services = System();
  services.ListPrinters = [answer, asked] {
    ++*asked;
    return *answer;
  };
  answer->Failure = "ERROR: El servidor de impresion s no responde";
  fake.Install(services);
  TQRPrinter& printer = TQRPrinter::Instance();
  EXPECT_TRUE(printer.Printers().empty());

  struct Step {
    PrinterList answer;
    bool onlyAfterFailure;  // RefreshAfterFailure, else Refresh
    std::vector<std::string> names;
    int defaultIndex;
    int asked;  // readings in all so far
  };
  const std::string silent = "ERROR: El servidor de impresion s no responde";
  const Step steps[] = {
      {{{"Caja", "Oficina"}, 1}, true, {"Caja", "Oficina"}, 1, 2},
      {{{"Almacen"}, 0}, true, {"Caja", "Oficina"}, 1, 2},  // it answered last time
      {{{"Almacen", "Oficina"}, 0}, false, {"Caja", "Oficina", "Almacen"}, 2, 3},
      {{{}, -1, silent}, false, {"Caja", "Oficina", "Almacen"}, 2, 4},
      {{{"Caja"}, 0}, true, {"Caja", "Oficina", "Almacen"}, 0, 5},
  };
  for (const Step& step : steps) {
    *answer = step.answer;
    if (step.onlyAfterFailure)
      printer.RefreshAfterFailure();
    else
      printer.Refresh();
    if (&step == &steps[0]) printer.SelectPrinter(1);
    EXPECT_EQ(printer.Printers(), step.names);
    EXPECT_EQ(printer.CurrentIndex(), 1);  // Oficina stays chosen
    EXPECT_EQ(printer.DefaultIndex(), step.defaultIndex);
    EXPECT_EQ(printer.Failure(), step.answer.Failure);
    EXPECT_EQ(*asked, step.asked);
  }
}

TEST(SystemServicesTest, WithoutServicesTheEngineStandsOnItsOwn) {
  FakeSystem fake;
  fake.Install(SystemServices{});
  // 2024-03-05 14:07:09 UTC
  const RunClock clock = ReadRunClock(1709647629);
  EXPECT_EQ(clock.Date, "2024-03-05");
  EXPECT_EQ(clock.Time, "14:07");
  EXPECT_FALSE(SystemShowMessageBox("nadie lo ve"));
  EXPECT_TRUE(TQRPrinter::Instance().Printers().empty());
  EXPECT_EQ(TQRPrinter::Instance().CurrentIndex(), -1);
  // The bytes are still checked: a damaged picture is refused.
  TPicture damaged;
  damaged.Format = PictureFormat::Bitmap;
  damaged.Bytes = {'B', 'M', 1, 2};
  EXPECT_THROW(SystemDecodePicture(damaged), KolvexError);
}

}  // namespace
}  // namespace kolvex::testing
