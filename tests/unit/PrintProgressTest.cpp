// What a progress display learns of a print, and a print cancelled from it,
// against a raw queue of a private CUPS server.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CupsFixture.h"
#include "FakeSystem.h"
#include "engine/Progress.h"
#include "engine/QRPrinter.h"
#include "lib/Output.h"
#include "model/RepDef.h"
#include "parser/RepParser.h"

namespace kolvex::testing {
namespace {

// Writes to a list owned by the test, because the print owns the reporter and the events are read
// after it is gone.
class RecordingProgress : public ProgressReporter {
 public:
  RecordingProgress(std::vector<std::string>& events, int cancelAt)
      : events_(events), cancelAt_(cancelAt) {}
  bool PageGenerated(int pageNumber) override {
    events_.push_back("page " + std::to_string(pageNumber));
    // False cancels the print. Pages count from 1, so a cancelAt of 0 never matches.
    return pageNumber != cancelAt_;
  }
  void Sending() override { events_.push_back("sending"); }

 private:
  std::vector<std::string>& events_;
  int cancelAt_;
};

class PrintProgress : public CupsServerTest {
 protected:
  std::vector<std::string> Queues() const override {
    return {"+KolvexRaw=" + printer_.DeviceUri()};
  }
  void SetUp() override {
    CupsServerTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    system_.SetPrinters({"KolvexRaw"});
  }
  void TearDown() override {
    // The opener is shared by the whole process and refers to locals of the test, so it must not
    // outlast it.
    SetProgressOpener(nullptr);
    CupsServerTest::TearDown();
  }

  // Seven records of a band 80 mm high on A4 with 10 mm margins: three pages.
  void Print(TQRep& report, const std::string& title, bool showProgress) {
    const std::string definition = dir_ + "/progress.def";
    // TERMICA NO: PDF, which names the job, to the raw queue.
    std::ofstream(definition) << "MEDIDA MILIMETROS\nPAPEL A4\nMARGEN 10 10 10 10\nTERMICA NO\n"
                                 "BANDA LINEA DETALLE ALTO 80\n"
                                 "  CAMPO TEXTO MARGEN 0 0 ANCHO 60 ALTO 8\n";
    report.InicieDatos();
    LeaDefinicion(report, definition);
    report.ReportTitle = title;
    report.ShowProgress = showProgress;
    report.PrinterSettings.SetPrinterIndex(0);
    report.InstaleEventos();
    // A4 leaves 297 - 20 = 277 mm between the margins, room for three bands of 80, so the seven
    // records fall 3, 3 and 1 to a page.
    for (int i = 1; i <= 7; ++i) report.AlmaceneItem(0, 0, ("Linea" + std::to_string(i)).c_str());
    report.NuevoRegistro();
    report.DetalleActual = report.SigBandaDetalle(-1);
    OnNewThread([&] {
      PrintReport(report);
      return 0;
    });
    report.LibereDatos();
  }

  RawPrinterListener printer_;
  FakeSystem system_;
};

// Cancelling at page 2 still reports that page, but neither page 3 nor the sending. In the last
// case the reporter would cancel at page 1, yet with ShowProgress off it hears nothing and the job
// goes out.
TEST_F(PrintProgress, EveryPageIsReportedAndACancelledPrintSendsNothing) {
  struct Case {
    bool showProgress;
    int cancelAt;  // 0: never
    std::vector<std::string> events;
    bool sent;
  };
  const Case cases[] = {
      {true, 0, {"page 1", "page 2", "page 3", "sending"}, true},
      {true, 2, {"page 1", "page 2"}, false},
      {false, 1, {}, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The cases share one server, so each needs its own title to find its job, or to show that
    // there is none.
    const std::string title = "Progreso" + std::to_string(++n) + "x";
    SCOPED_TRACE(title);
    std::vector<std::string> events;
    SetProgressOpener([&](const TQuickRep&) -> std::unique_ptr<ProgressReporter> {
      return std::make_unique<RecordingProgress>(events, c.cancelAt);
    });
    TQRep report;
    Print(report, title, c.showProgress);
    EXPECT_EQ(events, c.events);
    if (c.sent) {
      EXPECT_EQ(printer_.WaitForJobs(title).size(), 1u);
    } else {
      EXPECT_FALSE(Cups().FindJob(title).has_value());
    }
  }
}

}  // namespace
}  // namespace kolvex::testing
