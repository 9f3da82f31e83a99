// Handing a finished PDF to CUPS: media names, copies, the default
// destination, and the errors a host sees when the job cannot go out.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "CupsFixture.h"
#include "engine/KolvexError.h"
#include "engine/Units.h"
#include "platform/PrintJob.h"
#include "platform/posix/CupsPrintJobMedia.h"
#include "platform/posix/CupsPrintJobSubmit.h"

namespace kolvex::testing {
namespace {

TEST(PwgMediaName, StandardPapersByTheirNameOthersAsCustomSizes) {
  struct Case {
    double width, length;
    const char* name;
  };
  const Case cases[] = {
      {210, 297, "iso_a4_210x297mm"},           {148, 210, "iso_a5_148x210mm"},
      {215.9, 279.4, "na_letter_8.5x11in"},     {215.9, 355.6, "na_legal_8.5x14in"},
      {80, 200, "custom_80x200mm_80x200mm"},    {80.5, 200, "custom_80.5x200mm_80.5x200mm"},
      {58, 3000, "custom_58x3000mm_58x3000mm"},
  };
  for (const Case& c : cases) EXPECT_EQ(PwgMediaName(c.width, c.length), c.name) << c.width;
}

TEST(PwgMediaName, NoPaperForASizeOfNothing) {
  const double sizes[][2] = {{0, 297},
                             {210, -1},
                             {0.001, 297},
                             {std::numeric_limits<double>::quiet_NaN(), 297},
                             {210, std::numeric_limits<double>::infinity()}};
  for (const auto& size : sizes)
    EXPECT_THROW(PwgMediaName(size[0], size[1]), KolvexError) << size[0] << " x " << size[1];
}

// Not a drawable PDF, but a raw queue passes any bytes on untouched.
std::string WriteDocument(const std::string& dir, const std::string& marker) {
  const std::string path = dir + "/" + marker + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n% " << marker << "\n%%EOF\n";
  return path;
}

std::string Submitted(const PrintJobSettings& settings, const std::string& path) {
  return OnNewThread([&]() -> std::string {
    try {
      SubmitPdfJob(settings, path);
      return {};
    } catch (const KolvexError& e) {
      return e.what();
    }
  });
}

class CupsJobSubmission : public CupsServerTest {
 protected:
  std::vector<std::string> Queues() const override {
    return {"KolvexPdf", "+KolvexRaw=" + printer_.DeviceUri(),
            "KolvexClosed=" + printer_.DeviceUri()};
  }
  RawPrinterListener printer_;
};

TEST_F(CupsJobSubmission, TheWholeDocumentReachesThePrinterOncePerCopy) {
  struct Case {
    const char* printer;
    int copies, expectedCopies;
  };
  const Case cases[] = {{"", 1, 1}, {"KolvexRaw", 2, 2}, {"KolvexRaw", 0, 1}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string title = "Copias" + std::to_string(++n) + "x";
    const std::string path = WriteDocument(dir_, title);
    std::ifstream in(path, std::ios::binary);
    const std::string document((std::istreambuf_iterator<char>(in)), {});
    PrintJobSettings settings{c.printer, title, c.copies, 80, 200, ThermalUse::Auto, {}, {}, {}};
    ASSERT_EQ(Submitted(settings, path), "") << title;
    const std::vector<std::string> jobs = printer_.WaitForJobs(title);
    ASSERT_EQ(jobs.size(), 1u) << title;
    std::string expected;
    for (int i = 0; i < c.expectedCopies; ++i) expected += document;
    EXPECT_EQ(jobs[0], expected) << title;
    const auto finished = Cups().WaitForJob(title);
    ASSERT_TRUE(finished.has_value()) << title;
    EXPECT_EQ(finished->Queue, "KolvexRaw") << title;
    EXPECT_EQ(finished->State, IPP_JSTATE_COMPLETED) << title;
  }
}

// What a print asks before its run: whether it can draw the PDF as the
// pages come (a queue with a driver) and on which dots.
TEST_F(CupsJobSubmission, AQueueIsAskedWhetherItHasADriverBeforeTheRun) {
  struct Case {
    const char* printer;
    bool found, raw;
    double dpi;
    const char* name;  // as the server names it, for a warning
  };
  const Case cases[] = {{"KolvexPdf", true, false, 300, "KolvexPdf"},
                        {"kolvexraw", true, true, 0, "KolvexRaw"},
                        {"", true, true, 0, "KolvexRaw"},  // the default is the raw queue
                        {"NoSuchQueue", false, false, 0, ""}};
  for (const Case& c : cases) {
    const QueueFacts facts = OnNewThread([&] { return AskQueue(c.printer); });
    EXPECT_EQ(facts.Found, c.found) << c.printer;
    if (c.found) {
      EXPECT_EQ(facts.Queue.HasDriver, !c.raw) << c.printer;
    }
    EXPECT_EQ(facts.Queue.Name, c.name) << c.printer;
    EXPECT_EQ(facts.DotsPerInch, c.dpi) << c.printer;
  }
}

// The resolution that bars are placed on before the PDF goes out.
TEST_F(CupsJobSubmission, APrintersResolutionComesFromItsQueue) {
  const auto dpi = [](const std::string& printer) {
    return OnNewThread([&] { return PrinterDotsPerInch(printer); });
  };
  EXPECT_EQ(dpi("KolvexPdf"), 300);  // the PPD's DefaultResolution
  EXPECT_EQ(dpi("KolvexRaw"), 0);    // no driver: nothing to say
  EXPECT_EQ(dpi(""), 0);             // the default is the raw queue
  EXPECT_EQ(dpi("NoSuchQueue"), 0);
  ASSERT_TRUE(Cups().Admin("-p KolvexPdf -o Resolution=600dpi"));
  EXPECT_EQ(dpi("KolvexPdf"), 600);
}

// The dots a print's warnings are judged on: the printer's, the receipt
// head's where the stream is ESC/POS, a fine printer's where the queue says
// none. A roll, and the queue named by the report, unless a case says not.
TEST_F(CupsJobSubmission, APrintsDotsAreItsPrintersOrItsHeads) {
  struct Case {
    const char* printer;
    ThermalUse thermal;
    bool named;
    double dpi;
    bool raster;
  };
  const Case cases[] = {{"KolvexPdf", ThermalUse::Auto, true, 300, true},
                        {"KolvexPdf", ThermalUse::Always, true, 180, true},
                        // TERMICA on a default with a driver: it gets PDF
                        {"KolvexPdf", ThermalUse::Always, false, 300, true},
                        {"KolvexRaw", ThermalUse::Auto, true, 180, true},
                        {"KolvexRaw", ThermalUse::Never, true, 600, false},
                        {"NoSuchQueue", ThermalUse::Auto, true, 600, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printer) + " " + std::to_string(static_cast<int>(c.thermal)));
    PrintJobSettings settings;
    settings.Printer = c.printer;
    settings.Thermal = c.thermal;
    settings.Head.Dpi = 180;
    settings.PaperWidthMM = 80;
    if (c.named) settings.Choice = ChoiceOfMask(c.printer, 0);
    const OutputDots dots = OnNewThread([&] { return CreatePrintJob(settings)->Dots(); });
    EXPECT_DOUBLE_EQ(dots.Dpi, c.dpi);
    EXPECT_EQ(dots.Raster, c.raster);
  }
}

TEST_F(CupsJobSubmission, AJobThatCannotGoOutSaysWhy) {
  ASSERT_TRUE(Cups().Client("cupsreject KolvexClosed"));
  struct Case {
    const char* printer;
    bool documentExists;
    std::string expected;  // the start of the error
    bool cupsReason;       // followed by CUPS's reason in brackets
  };
  const Case cases[] = {
      {"Desaparecida", true,
       "ERROR: La impresora Desaparecida no existe en el servidor de impresion " + server_, false},
      {"KolvexClosed", true, "ERROR: La impresora KolvexClosed no acepto el trabajo (", true},
      {"KolvexRaw", false, "ERROR: No se puede leer el documento para imprimir", false},
  };
  for (const Case& c : cases) {
    const std::string path =
        c.documentExists ? WriteDocument(dir_, "Rechazo") : dir_ + "/no-such.pdf";
    const std::string error = Submitted(
        PrintJobSettings{c.printer, "Rechazo", 1, 210, 297, ThermalUse::Auto, {}, {}, {}}, path);
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    if (c.cupsReason) {
      EXPECT_GT(error.size(), c.expected.size() + 1) << error;
      EXPECT_EQ(error.back(), ')') << error;
    }
  }
  EXPECT_TRUE(printer_.Jobs().empty());
}

// A server that is not there, or takes the connection and never answers:
// the job fails with an error instead of holding the host.
class UnreachablePrintServer : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kolvex-print-job-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Error(int port) {
    const std::string server = "127.0.0.1:" + std::to_string(port);
    environment_.Set("CUPS_SERVER", server.c_str());
    return Submitted(
        PrintJobSettings{"KolvexRaw", "Sin servidor", 1, 210, 297, ThermalUse::Auto, {}, {}, {}},
        WriteDocument(dir_, "SinServidor"));
  }
  std::string dir_;
  ScopedEnvironment environment_;
};

TEST_F(UnreachablePrintServer, ClosedPort) {
  const int port = FreeLoopbackPort();
  const std::string error = Error(port);
  const std::string expected =
      "ERROR: No se puede conectar con el servidor de impresion 127.0.0.1:" + std::to_string(port) +
      " (";
  EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
}

TEST_F(UnreachablePrintServer, SilentServer) {
  std::string error;
  {
    SilentListener listener;
    ASSERT_NE(listener.Port(), 0);
    error = Error(listener.Port());
  }
  EXPECT_EQ(error.rfind("ERROR: El servidor de impresion 127.0.0.1:", 0), 0u) << error;
}

}  // namespace
}  // namespace kolvex::testing
