// PrintRep as a host sees it: the library loaded with dlopen after a private
// CUPS server with several cups-pdf queues and a raw one has started, since
// libcups keeps each thread's first server. cups-pdf shows what a
// queue made of the job (its page count and size); the raw queue's listener
// keeps the bytes the library sent.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CupsFixture.h"
#include "EscPosDecoder.h"
#include "LibraryLoader.h"
#include "PaintTestTools.h"

namespace kolvex::testing {
namespace {

namespace fs = std::filesystem;
using kolvex_host::Kolvex;

std::vector<std::string> g_messages;
void KOLVEX_API Capture(const char* text) { g_messages.emplace_back(text); }

// A title no other job of any process has; cups-pdf names its file after it.
std::string UniqueTitle(const std::string& what) {
  static int counter = 0;
  return "Kvx" + std::to_string(::getpid()) + "n" + std::to_string(++counter) + what;
}

// One text field per detail record on a band 80 mm high, 10 mm margins: a
// page takes (length - 20) / 80 records.
std::string Definition(const std::string& paper, const std::string& printer = "") {
  return "MEDIDA MILIMETROS\n" + paper + "\nMARGEN 10 10 10 10\n" + printer +
         "\nBANDA LINEA DETALLE\n  ALTO 80\n"
         "  CAMPO TEXTO MARGEN 0 0 ANCHO 60 ALTO 8\n";
}

struct PdfFacts {
  int pages = -1;
  double width = 0, length = 0;  // points
  std::string text;
};

PdfFacts ReadPdf(const std::string& path) {
  PdfFacts facts;
  std::istringstream info(RunCommand("pdfinfo '" + path + "' 2>/dev/null"));
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("Pages:", 0) == 0) facts.pages = std::stoi(line.substr(6));
    if (line.rfind("Page size:", 0) == 0)
      std::sscanf(line.c_str() + 10, "%lf x %lf", &facts.width, &facts.length);
  }
  facts.text = RunCommand("pdftotext '" + path + "' - 2>/dev/null");
  return facts;
}

constexpr double kPointsPerMM = 72 / 25.4;

class PrintRepThroughCups : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    unavailable_ = new std::string(CupsServerUnavailable());
    if (!unavailable_->empty()) return;
    printer_ = new RawPrinterListener;
    office_ = new RawPrinterListener;
    cups_ = new PrivateCupsServer;
    // The server lists them by name: KolvexGone comes first.
    startError_ = new std::string(cups_->Start(
        {"KolvexPDF1", "KolvexPDF2", "+KolvexPDF3", "KolvexGone", "KolvexRefuse",
         "KolvexRaw=" + printer_->DeviceUri(), "KolvexOficina@" + office_->DeviceUri()}));
    environment_ = new ScopedEnvironment;
    cups_->Use(*environment_);
    environment_->Set("DISPLAY", nullptr);
    environment_->Set("WAYLAND_DISPLAY", nullptr);
    if (startError_->empty()) lib_ = new Kolvex(KOLVEX_LIBRARY);
    char pattern[] = "/tmp/kolvex-print-test-XXXXXX";
    dir_ = new std::string(::mkdtemp(pattern) ? pattern : "/tmp");
  }
  // The library stays loaded, as in a host; the server goes.
  static void TearDownTestSuite() {
    if (cups_ && !cups_->Stop()) ADD_FAILURE() << "could not stop cupsd";
    delete cups_;
    delete printer_;
    delete office_;
    delete environment_;
    if (dir_) fs::remove_all(*dir_);
    cups_ = nullptr;
    printer_ = nullptr;
    office_ = nullptr;
    environment_ = nullptr;
  }

  void SetUp() override {
    if (!unavailable_->empty()) GTEST_SKIP() << *unavailable_;
    ASSERT_TRUE(startError_->empty()) << *startError_;
    g_messages.clear();
    lib_->SetMessageHandler(Capture);
    lib_->SetPrinter("");  // every test starts on the default printer
  }
  void TearDown() override {
    for (const std::string& title : titles_)
      for (const std::string& file : CupsPdfOutputs(title)) fs::remove(file);
  }

  std::string Title(const std::string& what) {
    titles_.push_back(UniqueTitle(what));
    return titles_.back();
  }

  // A new report of the definition and title with one detail record per line.
  void Document(const std::string& definition, const char* title,
                const std::vector<std::string>& lines) {
    const std::string path = *dir_ + "/report.def";
    std::ofstream(path, std::ios::binary) << definition;
    lib_->InitReport(path.c_str(), title);
    const int band = lib_->FindBand("LINEA");
    ASSERT_GE(band, 0);
    for (const std::string& line : lines) lib_->AgrItem(band, 0, line.c_str());
  }

  static std::vector<std::string> Lines(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("Renglon" + std::to_string(i));
    return lines;
  }

  // The raw queue's jobs of that title, each kept as a file to read back.
  // How many raw jobs so far hold the marker: counted before a print.
  static std::size_t RawJobsWith(const std::string& marker) {
    std::size_t count = 0;
    for (const std::string& job : printer_->Jobs()) count += job.find(marker) != std::string::npos;
    return count;
  }
  // The next raw job that holds the marker after `before` of them, once it
  // has arrived; empty when none did.
  static std::string NextRawJob(const std::string& marker, std::size_t before) {
    const std::vector<std::string> jobs = printer_->WaitForJobs(marker, before + 1);
    return jobs.size() > before ? jobs.back() : std::string();
  }

  std::vector<std::string> RawJobs(const std::string& title, std::size_t count) {
    std::vector<std::string> paths;
    for (const std::string& job : printer_->WaitForJobs(title, count)) {
      paths.push_back(*dir_ + "/" + title + "-" + std::to_string(paths.size()) + ".pdf");
      std::ofstream(paths.back(), std::ios::binary) << job;
    }
    return paths;
  }

  static Kolvex* lib_;
  static std::string* dir_;
  static PrivateCupsServer* cups_;
  static RawPrinterListener* printer_;
  static RawPrinterListener* office_;  // behind KolvexOficina, a queue with a driver

 private:
  static std::string* unavailable_;
  static std::string* startError_;
  static ScopedEnvironment* environment_;
  std::vector<std::string> titles_;
};
Kolvex* PrintRepThroughCups::lib_ = nullptr;
std::string* PrintRepThroughCups::dir_ = nullptr;
PrivateCupsServer* PrintRepThroughCups::cups_ = nullptr;
RawPrinterListener* PrintRepThroughCups::printer_ = nullptr;
RawPrinterListener* PrintRepThroughCups::office_ = nullptr;
std::string* PrintRepThroughCups::unavailable_ = nullptr;
std::string* PrintRepThroughCups::startError_ = nullptr;
ScopedEnvironment* PrintRepThroughCups::environment_ = nullptr;

TEST_F(PrintRepThroughCups, OneJobInTheChosenQueueWithThePagesAndPaperOfTheReport) {
  struct Case {
    const char* maskBefore;  // SetPrinter before InitReport; null: none
    std::string printerStatement;
    const char* maskAfter;  // SetPrinter after InitReport; null: none
    std::string paper;
    int records;
    std::string queue;
    double widthMM, lengthMM;
    int pages;
  };
  const Case cases[] = {
      {nullptr, "", "*PDF2*", "PAPEL A4", 5, "KolvexPDF2", 210, 297, 2},
      {nullptr, "", "kolvexpdf1", "PAPEL CARTA", 7, "KolvexPDF1", 215.9, 279.4, 3},
      // A mask that matches nothing: the system's default printer.
      {nullptr, "", "*Ninguna*", "PAPEL A5", 1, "KolvexPDF3", 148, 210, 1},
      {nullptr, "", nullptr, "PAPEL 80 200", 5, "KolvexPDF3", 80, 200, 3},
      {"*PDF1*", "IMPRESORA '*PDF2*'", nullptr, "PAPEL 80 200", 2, "KolvexPDF2", 80, 200, 1},
      {"*PDF2*", "", nullptr, "PAPEL A4", 1, "KolvexPDF2", 210, 297, 1},
  };
  for (const Case& c : cases) {
    const std::string title = Title("Cola");
    SCOPED_TRACE(title + " " + c.queue + " " + c.paper);
    g_messages.clear();
    if (c.maskBefore) lib_->SetPrinter(c.maskBefore);
    Document(Definition(c.paper, c.printerStatement), title.c_str(), Lines(c.records));
    if (c.maskAfter) lib_->SetPrinter(c.maskAfter);
    lib_->PrintRep();
    EXPECT_EQ(g_messages, std::vector<std::string>{});
    const auto job = cups_->WaitForJob(title);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->Queue, c.queue);
    EXPECT_EQ(job->State, IPP_JSTATE_COMPLETED);
    const std::vector<std::string> outputs = CupsPdfOutputs(title);
    ASSERT_EQ(outputs.size(), 1u);
    const PdfFacts pdf = ReadPdf(outputs[0]);
    EXPECT_EQ(pdf.pages, c.pages);
    // cups-pdf gives custom sizes in whole points.
    EXPECT_NEAR(pdf.width, c.widthMM * kPointsPerMM, 1.5);
    EXPECT_NEAR(pdf.length, c.lengthMM * kPointsPerMM, 1.5);
    lib_->SetPrinter("");
  }
}

TEST_F(PrintRepThroughCups, EveryPrintSendsTheWholeDocumentFromTheFirstRecord) {
  const std::string title = Title("Crudo");
  lib_->SetPrinter("KolvexRaw");
  // TERMICA NO: PDF even to a queue without a driver.
  Document(Definition("PAPEL 80 200", "TERMICA NO"), title.c_str(), {"Pan", "Leche", "Cafe"});
  lib_->PrintRep();
  lib_->PrintRep();
  EXPECT_EQ(g_messages, std::vector<std::string>{});
  const std::vector<std::string> jobs = RawJobs(title, 2);
  ASSERT_EQ(jobs.size(), 2u);
  for (const std::string& job : jobs) {
    const PdfFacts pdf = ReadPdf(job);
    EXPECT_EQ(pdf.pages, 2) << job;
    EXPECT_NEAR(pdf.width, 80 * kPointsPerMM, 0.01) << job;
    EXPECT_NEAR(pdf.length, 200 * kPointsPerMM, 0.01) << job;
    const std::size_t pan = pdf.text.find("Pan"), leche = pdf.text.find("Leche"),
                      cafe = pdf.text.find("Cafe");
    EXPECT_TRUE(pan < leche && leche < cafe && cafe != std::string::npos) << pdf.text;
  }
  const auto job = cups_->WaitForJob(title);
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(job->Queue, "KolvexRaw");
}

// A run's PDF goes out as its pages are laid out: the page count, known
// only at the end, is a form object that every page draws, and each page
// shows its own number and the count.
TEST_F(PrintRepThroughCups, EveryPageOfAPrintedRunShowsThePageCount) {
  const std::string title = Title("Cuenta");
  lib_->SetPrinter("KolvexRaw");
  const std::string definition =
      "MEDIDA MILIMETROS\nPAPEL A5\nMARGEN 10 10 10 10\nTERMICA NO\n"
      "BANDA CABECERA ENCPAGINA ALTO 10\n"
      "  CAMPO PAGINA SISTEMA VALOR NUMPAG VALOR 'P\xE1gina ' MARGEN 0 0 ANCHO 40 ALTO 6\n"
      "  CAMPO TOTAL SISTEMA VALOR TOTPAG VALOR 'de ' MARGEN 45 0 ANCHO 30 ALTO 6\n"
      "BANDA LINEA DETALLE\n  ALTO 40\n"
      "  CAMPO TEXTO MARGEN 0 0 ANCHO 60 ALTO 8\n";
  Document(definition, title.c_str(), Lines(13));
  const std::size_t before = RawJobsWith("%PDF-");
  lib_->PrintRep();
  EXPECT_EQ(g_messages, std::vector<std::string>{});
  const std::string sent = NextRawJob("%PDF-", before);
  ASSERT_FALSE(sent.empty());
  EXPECT_NE(sent.find("/Subtype /Form"), std::string::npos);
  const std::string file = *dir_ + "/" + title + ".pdf";
  std::ofstream(file, std::ios::binary) << sent;
  // 190 mm for bands: the header and four lines of 40 mm a page.
  const int pages = ReadPdf(file).pages;
  ASSERT_EQ(pages, 4);
  for (int p = 1; p <= pages; ++p) {
    const std::string text = RunCommand("pdftotext -layout -f " + std::to_string(p) + " -l " +
                                        std::to_string(p) + " '" + file + "' - 2>/dev/null");
    EXPECT_NE(text.find("P\u00e1gina " + std::to_string(p)), std::string::npos) << text;
    EXPECT_NE(text.find("de 4"), std::string::npos) << text;
    EXPECT_NE(text.find("Renglon" + std::to_string(4 * p - 3)), std::string::npos) << text;
  }
  lib_->SetPrinter("");
}

// Printed jobs are kept for a person to look at.
void KeepForLooking(const std::string& pdf, const std::string& name) {
  const fs::path dir = fs::path(KOLVEX_SOURCE_DIR) / "test-output" / "print";
  std::error_code ignored;
  fs::create_directories(dir, ignored);
  fs::copy_file(pdf, dir / name, fs::copy_options::overwrite_existing, ignored);
  std::printf("printed job kept in %s\n", (dir / name).c_str());
}

void KeepBytes(const std::string& bytes, const std::string& name) {
  const fs::path dir = fs::path(KOLVEX_SOURCE_DIR) / "test-output" / "print";
  std::error_code ignored;
  fs::create_directories(dir, ignored);
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The receipt on a continuous 80 mm roll: the raw queue gets its ESC/POS
// stream (the page rebuilt from it is as long as the content, its QR code
// scans, and it is the stream ExportRep writes), a queue with a driver a PDF
// of custom media of that length.
TEST_F(PrintRepThroughCups, TheRollReceiptPrintsAtTheLengthOfItsContent) {
  const std::string title = Title("Rollo");
  lib_->InitReport((std::string(KOLVEX_SOURCE_DIR) + "/examples/ticket_rollo.def").c_str(),
                   title.c_str());
  const int line = lib_->FindBand("LINEA"), qr = lib_->FindBand("FACTURA");
  ASSERT_GE(line, 0);
  for (const char* item : {"Pan", "Leche", "Cafe"}) {
    lib_->AgrItem(line, 0, item);
    lib_->AgrItem(line, 1, "1.00");
  }
  lib_->AgrItem(qr, 0, "https://example.org/factura?n=123");
  // Margins 5 + 5, header 14, three lines of 5, total 8, QR 40, footer 6.
  const double lengthMM = 5 + 14 + 3 * 5 + 8 + 40 + 6 + 5;

  lib_->SetPrinter("KolvexRaw");
  const std::size_t before = RawJobsWith("\x1B@");
  lib_->PrintRep();
  EXPECT_EQ(g_messages, std::vector<std::string>{});
  const std::string sent = NextRawJob("\x1B@", before);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.substr(0, 2), "\x1B@");
  EXPECT_EQ(sent.substr(sent.size() - 4), std::string("\x1DV\x42\0", 4));
  const DecodedStream decoded = DecodeEscPos(sent, 203);
  ASSERT_EQ(decoded.Error, "");
  ASSERT_EQ(decoded.Pages.size(), 1u);
  const PrintedPage& page = decoded.Pages[0];
  EXPECT_EQ(page.Height(), static_cast<int>(std::ceil(lengthMM * 203 / 25.4)));
  EXPECT_LE(page.Width, 592);  // 74 mm between the margins, whole bytes of dots
  KeepBytes(sent, "rollo-sent.escpos");
  const std::string picture =
      (fs::path(KOLVEX_SOURCE_DIR) / "test-output" / "print" / "rollo-sent-escpos.pbm").string();
  WritePbm(page, picture, 16);
  EXPECT_NE(RunCommand("zbarimg --quiet '" + picture + "' 2>&1")
                .find("QR-Code:https://example.org/factura?n=123"),
            std::string::npos);
  RunCommand(
      "convert '" + picture + "' '" +
      (fs::path(KOLVEX_SOURCE_DIR) / "test-output" / "print" / "rollo-sent-escpos.png").string() +
      "' 2>&1");
  // The same document exported: the same bytes, and its PNG beside the picture.
  const std::string exported = *dir_ + "/rollo.escpos";
  EXPECT_EQ(lib_->ExportRep(exported.c_str(), "escpos"), 1) << lib_->Error();
  EXPECT_TRUE(ReadFile(exported) == sent);
  const std::string png =
      (fs::path(KOLVEX_SOURCE_DIR) / "test-output" / "print" / "rollo.png").string();
  EXPECT_EQ(lib_->ExportRep(png.c_str(), "png"), 1) << lib_->Error();

  lib_->SetPrinter("KolvexPDF1");
  lib_->PrintRep();
  ASSERT_TRUE(cups_->WaitForJob(title).has_value());
  const std::vector<std::string> outputs = CupsPdfOutputs(title);
  ASSERT_EQ(outputs.size(), 1u);
  const PdfFacts printed = ReadPdf(outputs[0]);
  EXPECT_EQ(printed.pages, 1);
  EXPECT_NEAR(printed.width, 80 * kPointsPerMM, 1.5);
  EXPECT_NEAR(printed.length, lengthMM * kPointsPerMM, 1.5);  // whole points
  KeepForLooking(outputs[0], "rollo-printed.pdf");
  lib_->SetPrinter("");
}

// TERMICA sends ESC/POS to any queue, also one with a driver; TERMICA NO
// and SetThermal(-1) send PDF to any, also a raw one.
TEST_F(PrintRepThroughCups, TheHostForcesEitherWay) {
  const std::string stream = Title("Forzado");
  lib_->SetPrinter("KolvexRaw");
  Document(Definition("PAPEL 80 0", "TERMICA 180 512"), stream.c_str(), {"Uno", "Dos"});
  const std::string unit("\x1DP\0\xB4", 4);  // motion units of 1/180 inch
  const std::size_t streams = RawJobsWith(unit);
  lib_->PrintRep();
  const std::string job = NextRawJob(unit, streams);
  ASSERT_FALSE(job.empty());
  const DecodedStream decoded = DecodeEscPos(job, 180);
  EXPECT_EQ(decoded.Error, "");
  EXPECT_EQ(decoded.Pages.size(), 1u);

  const std::string pdf = Title("ForzadoPdf");
  Document(Definition("PAPEL 80 200"), pdf.c_str(), {"Tres"});
  ASSERT_EQ(lib_->SetThermal(-1, 0), 0);
  const std::size_t pdfs = RawJobsWith("%PDF-");
  lib_->PrintRep();
  const std::string raw = NextRawJob("%PDF-", pdfs);
  ASSERT_FALSE(raw.empty());
  const std::string file = *dir_ + "/" + pdf + ".pdf";
  std::ofstream(file, std::ios::binary) << raw;
  EXPECT_EQ(ReadPdf(file).pages, 1);
  EXPECT_EQ(g_messages, std::vector<std::string>{});
  lib_->SetPrinter("");
}

// Strict mode: a print that warned, or whose mask matched no queue, reaches
// no queue at all; a clean one goes out as ever. The clean one is printed
// last: once it has finished, a refused job would have been there before it.
TEST_F(PrintRepThroughCups, StrictModeSendsOnlyWhatPrintsAsGiven) {
  const std::string receipt =
      "MEDIDA MILIMETROS\nPAPEL 80 0\nMARGEN 3 3 3 3\nTERMICA 203 384\n"
      "BANDA LINEA DETALLE ALTO 6 CAMPO TEXTO ANCHO 70 ALTO 6 JUSTIFICACION DERECHA\n";
  struct Case {
    const char* what;
    const char* mask;
    std::string definition;
    std::string line;
    const char* error;  // the start of LastError; empty: printed
  };
  const Case cases[] = {
      {"a text cut at its field (the PDF stream spools first)", "KolvexPDF1",
       Definition("PAPEL A4"), std::string(80, 'W'),
       "ERROR: Modo estricto: 1 aviso, no se imprimio"},
      {"a mask that matches no queue", "*Ninguna*", Definition("PAPEL A4"), "Corto",
       "ERROR: Modo estricto: ninguna impresora responde a la mascara \"*Ninguna*\""},
      {"ink past a receipt printer's head", "KolvexRaw", receipt, "TOTAL 12.50",
       "ERROR: Modo estricto: 1 aviso, no se imprimio"},
      {"a clean document", "KolvexPDF1", Definition("PAPEL A4"), "Corto", ""},
  };
  EXPECT_EQ(lib_->SetStrict(1), 0);
  std::vector<std::string> refused;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string title = Title("Estricto");
    g_messages.clear();
    lib_->SetPrinter(c.mask);
    Document(c.definition, title.c_str(), {c.line});
    lib_->PrintRep();
    if (*c.error) {
      EXPECT_EQ(lib_->Error().rfind(c.error, 0), 0u) << lib_->Error();
      // The warnings are the reasons; a mask that matched nothing is the error's own.
      EXPECT_EQ(lib_->Warnings().empty(), std::string(c.mask) == "*Ninguna*") << lib_->Warnings();
      refused.push_back(title);
      continue;
    }
    EXPECT_EQ(lib_->Error(), "");
    EXPECT_EQ(g_messages, std::vector<std::string>{});
    const auto job = cups_->WaitForJob(title);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->Queue, "KolvexPDF1");
  }
  for (const std::string& title : refused) EXPECT_FALSE(cups_->FindJob(title)) << title;
  EXPECT_EQ(lib_->SetStrict(0), 1);
  lib_->SetPrinter("");
}

// A queue that will not print now (stopped, refusing jobs) is named in a
// warning before anything is sent, so a strict print refuses it; a plain
// print still leaves the job in a stopped queue's hands.
TEST_F(PrintRepThroughCups, AQueueThatIsNotReadyIsNamedBeforeTheJobGoes) {
  struct Case {
    const char* what;
    const char* queue;
    const char* command;  // puts the queue in that state
    const char* undo;
    bool strict;
    std::string warning;
    const char* error;  // the start of LastError; empty: the job is queued
  };
  const Case cases[] = {
      {"stopped", "KolvexPDF2", "cupsdisable KolvexPDF2", "cupsenable KolvexPDF2", false,
       "La impresora KolvexPDF2 no esta lista para imprimir (detenida, informa paused)", ""},
      {"stopped, strict", "KolvexPDF2", "cupsdisable KolvexPDF2", "cupsenable KolvexPDF2", true,
       "La impresora KolvexPDF2 no esta lista para imprimir (detenida, informa paused)",
       "ERROR: Modo estricto: 1 aviso, no se imprimio nada"},
      {"refusing jobs", "KolvexPDF1", "cupsreject KolvexPDF1", "cupsaccept KolvexPDF1", false,
       "La impresora KolvexPDF1 no esta lista para imprimir (no acepta trabajos)",
       "ERROR: La impresora KolvexPDF1 no acepto el trabajo ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(cups_->Client(c.command));
    lib_->SetStrict(c.strict ? 1 : 0);
    const std::string title = Title("NoLista");
    lib_->SetPrinter(c.queue);
    Document(Definition("PAPEL A4"), title.c_str(), {"Uno"});
    lib_->PrintRep();
    const std::string error = lib_->Error(), warnings = lib_->Warnings();
    lib_->SetStrict(0);
    const bool queued = cups_->FindJob(title).has_value();
    ASSERT_TRUE(cups_->Client(c.undo));
    EXPECT_EQ(warnings, "AVISO: " + c.warning + "\n");
    if (*c.error) {
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
      EXPECT_FALSE(queued);
    } else {
      EXPECT_EQ(error, "");
      EXPECT_TRUE(queued);
      EXPECT_TRUE(cups_->WaitForJob(title).has_value());  // once the queue runs again
    }
  }
}

// ESC/POS goes where a receipt printer was meant: to a raw queue for a page
// a roll holds, and under TERMICA to a raw queue or a queue the mask named.
// A queue with a driver that only stands in as the default gets PDF, with a
// warning that names the printer asked for and the one used; an A4 page to a
// raw queue is for the office printer behind it.
TEST_F(PrintRepThroughCups, EscPosGoesOnlyWhereAReceiptPrinterWasMeant) {
  enum class Got { EscPos, Pdf, PostScript };
  struct Case {
    const char* what;
    std::string statements;  // IMPRESORA, TERMICA
    const char* mask;        // SetPrinter after InitReport; null: none
    std::string paper;
    std::string queue;
    Got got;
    std::string warnings;
  };
  const std::string driver = ", tiene controlador y no recibe ESC/POS\n";
  const Case cases[] = {
      {"TERMICA, IMPRESORA of no printer", "IMPRESORA '*Ninguna*'\nTERMICA", nullptr,
       "PAPEL 80 200", "KolvexPDF3", Got::Pdf,
       "AVISO: TERMICA: ninguna impresora responde a la mascara \"*Ninguna*\"; la "
       "predeterminada, KolvexPDF3" +
           driver},
      {"TERMICA, SetPrinter of no printer", "TERMICA", "*Ninguna*", "PAPEL 80 200", "KolvexPDF3",
       Got::Pdf,
       "AVISO: TERMICA: ninguna impresora responde a la mascara \"*Ninguna*\"; la "
       "predeterminada, KolvexPDF3" +
           driver},
      {"TERMICA, no printer named", "TERMICA", nullptr, "PAPEL 80 200", "KolvexPDF3", Got::Pdf,
       "AVISO: TERMICA sin impresora nombrada (IMPRESORA o SetPrinter): la predeterminada, "
       "KolvexPDF3" +
           driver},
      {"TERMICA, a queue with a driver named", "TERMICA", "KolvexOficina", "PAPEL 80 200",
       "KolvexOficina", Got::EscPos, ""},
      {"TERMICA, IMPRESORA of a queue with a driver", "IMPRESORA '*oficina'\nTERMICA", nullptr,
       "PAPEL 80 200", "KolvexOficina", Got::EscPos, ""},
      {"a roll to a queue with a driver", "", "KolvexOficina", "PAPEL 80 200", "KolvexOficina",
       Got::PostScript, ""},
      {"a roll to the raw queue", "", "KolvexRaw", "PAPEL 80 200", "KolvexRaw", Got::EscPos, ""},
      {"A4 to the raw queue", "", "KolvexRaw", "PAPEL A4", "KolvexRaw", Got::Pdf, ""},
      {"TERMICA, A4 to the raw queue", "TERMICA", "KolvexRaw", "PAPEL A4", "KolvexRaw", Got::EscPos,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lib_->SetPrinter("");
    const std::string title = Title("Destino");
    Document(Definition(c.paper, c.statements), title.c_str(), {"Uno"});
    if (c.mask) lib_->SetPrinter(c.mask);
    const std::size_t raw = printer_->Jobs().size(), office = office_->Jobs().size();
    lib_->PrintRep();
    EXPECT_EQ(lib_->Warnings(), c.warnings);
    EXPECT_EQ(g_messages, std::vector<std::string>{});
    const auto job = cups_->WaitForJob(title);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->Queue, c.queue);
    EXPECT_EQ(job->State, IPP_JSTATE_COMPLETED);
    if (c.queue == "KolvexPDF3") {
      const std::vector<std::string> outputs = CupsPdfOutputs(title);
      ASSERT_EQ(outputs.size(), 1u) << "cups-pdf made no PDF: it was not sent one";
      EXPECT_EQ(ReadPdf(outputs[0]).pages, 1);
      continue;
    }
    RawPrinterListener& listener = c.queue == "KolvexRaw" ? *printer_ : *office_;
    const std::vector<std::string> jobs =
        listener.WaitForJobs("", (c.queue == "KolvexRaw" ? raw : office) + 1);
    ASSERT_FALSE(jobs.empty());
    const std::string& sent = jobs.back();
    switch (c.got) {
      case Got::EscPos:
        EXPECT_EQ(sent.substr(0, 2), "\x1B@");
        EXPECT_EQ(DecodeEscPos(sent, 203).Error, "");
        break;
      case Got::Pdf:
        EXPECT_EQ(sent.substr(0, 5), "%PDF-");
        break;
      case Got::PostScript:
        EXPECT_EQ(sent.substr(0, 4), "%!PS");
        break;
    }
  }
  lib_->SetPrinter("");
}

TEST_F(PrintRepThroughCups, AReportWithoutATitleIsPrintedAsKolvex) {
  lib_->SetPrinter("KolvexRaw");
  Document(Definition("PAPEL A4"), nullptr, {"SinTitulo"});
  lib_->PrintRep();
  EXPECT_EQ(g_messages, std::vector<std::string>{});
  const auto job = cups_->WaitForJob("Kolvex");
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(job->Queue, "KolvexRaw");
}

// A printer once listed keeps its place, so a queue removed or closed
// afterwards is still offered; the job then fails with the reason, once per
// call, and the next print on a working queue goes out.
TEST_F(PrintRepThroughCups, AQueueGoneOrClosedAfterSetPrinterGivesTheReason) {
  ASSERT_TRUE(cups_->Client("cupsreject KolvexRefuse"));
  struct Case {
    const char* queue;
    std::string adminArguments;  // lpadmin after SetPrinter; empty: none
    std::string expectedStart;
  };
  const std::string server = cups_->Server();
  const Case cases[] = {
      {"KolvexGone", "-x KolvexGone",
       "ERROR: La impresora KolvexGone no existe en el servidor de impresion " + server},
      {"KolvexRefuse", "", "ERROR: La impresora KolvexRefuse no acepto el trabajo ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    g_messages.clear();
    const std::string title = Title("Falla");
    Document(Definition("PAPEL A4"), title.c_str(), {"Uno"});
    lib_->SetPrinter(c.queue);
    if (!c.adminArguments.empty()) {
      ASSERT_TRUE(cups_->Admin(c.adminArguments));
    }
    lib_->PrintRep();
    lib_->PrintRep();
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_EQ(g_messages[0].rfind(c.expectedStart, 0), 0u) << g_messages[0];
    EXPECT_EQ(g_messages[1], g_messages[0]);
    EXPECT_EQ(lib_->Error(), g_messages[0]);
  }
  const std::string title = Title("Despues");
  lib_->SetPrinter("KolvexRaw");
  Document(Definition("PAPEL A4", "TERMICA NO"), title.c_str(), {"Sigue"});
  lib_->PrintRep();
  EXPECT_EQ(g_messages.size(), 2u);  // only those of the failed prints
  EXPECT_EQ(RawJobs(title, 1).size(), 1u);
}

// Without any server the printer list is empty for the life of the process,
// so this runs in a process of its own, started afresh.
class PrintRepWithoutServer : public ::testing::Test {};

// The failure, or empty.
std::string PrintWithoutAnyPrinter() {
  const std::string server = "127.0.0.1:" + std::to_string(FreeLoopbackPort());
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  ::unsetenv("DISPLAY");
  Kolvex lib(KOLVEX_LIBRARY);
  lib.SetMessageHandler(Capture);
  char pattern[] = "/tmp/kolvex-no-printer-XXXXXX";
  if (!::mkdtemp(pattern)) return "mkdtemp failed";
  const std::string dir = pattern, definition = dir + "/report.def", pdf = dir + "/out.pdf";
  std::ofstream(definition) << Definition("PAPEL A4");
  lib.InitReport(definition.c_str(), "SinImpresora");
  const int band = lib.FindBand("LINEA");
  for (const char* value : {"Primero", "Segundo", "Tercero"}) lib.AgrItem(band, 0, value);
  std::string failure;
  for (std::size_t call = 1; call <= 2; ++call) {
    lib.PrintRep();
    if (g_messages != std::vector<std::string>(call, "ERROR: No hay impresora definida."))
      failure += "after PrintRep " + std::to_string(call) + ": " +
                 std::to_string(g_messages.size()) + " messages, the last \"" +
                 (g_messages.empty() ? "" : g_messages.back()) + "\"; ";
  }
  if (lib.ExportRep(pdf.c_str(), "pdf") != 1) failure += "export failed: " + lib.Error() + "; ";
  const std::string text = ReadPdf(pdf).text;
  for (const char* value : {"Primero", "Segundo", "Tercero"})
    if (text.find(value) == std::string::npos) failure += std::string("no ") + value + "; ";
  fs::remove_all(dir);
  return failure;
}

TEST_F(PrintRepWithoutServer, SaysThereIsNoPrinterOncePerCallAndKeepsTheDocument) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string failure = PrintWithoutAnyPrinter();
        std::fputs(failure.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(failure.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kolvex::testing
