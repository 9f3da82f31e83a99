// The dots a print's barcodes must fit, known to the job before the run: the
// queue's resolution for a queue with a driver, the head's for a raw queue,
// the reference where the server says nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CupsFixture.h"
#include "engine/PageStream.h"
#include "platform/PrintJob.h"

namespace kolvex::testing {
namespace {

class PrintJobDots : public CupsServerTest {
 protected:
  std::vector<std::string> Queues() const override {
    return {"KolvexPdf", "+KolvexRaw=" + printer_.DeviceUri()};
  }
  RawPrinterListener printer_;
};

TEST_F(PrintJobDots, TheJobNamesTheDotsOfItsPrinterOnceAskedForItsStream) {
  struct Case {
    const char* printer;
    double dpi;
    bool raster;
  };
  const Case cases[] = {{"KolvexPdf", 300, true},  // the PPD's DefaultResolution
                        {"KolvexRaw", 180, true},  // a receipt printer: its head's
                        {"NoSuchQueue", 600, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    PrintJobSettings settings;
    settings.Printer = c.printer;
    settings.Head.Dpi = 180;
    settings.PaperWidthMM = 80;  // a roll: a raw queue takes it as ESC/POS
    const OutputDots dots = OnNewThread([&] {
      std::unique_ptr<PrintJob> job = CreatePrintJob(settings);
      job->Stream();
      return job->Dots();
    });
    EXPECT_EQ(dots.Dpi, c.dpi);
    EXPECT_EQ(dots.Raster, c.raster);
  }
}

}  // namespace
}  // namespace kolvex::testing
