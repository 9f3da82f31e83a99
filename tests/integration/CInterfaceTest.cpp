// The library as a host sees it: loaded with dlopen, driven through the
// public header only. The process has no printer (CUPS is pointed at a port
// where nothing listens) and no screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "LoadedLibraryFixture.h"

namespace {

namespace fs = std::filesystem;
using kolvex_host::Kolvex;

// Drives the report library through its C exports and pins what a host depends on: return values,
// messages, buffers and written bytes. A typical test writes a small definition with Write, loads
// it with InitReport, adds values with AgrItem, then prints or exports. Results come back by three
// routes: the return value, the text kept for Error and Warnings, and the messages passed to the
// handler; tests often check that one route stays silent while another speaks. Order matters,
// since a later call can clear or replace the kept texts, and the first test needs a library with
// no report loaded.
class CInterface : public kolvex_host::LoadedLibraryFixture<::testing::Test> {
 protected:
  // gtest calls this once before the suite's first test, not before each one, so a test that
  // changes process-wide settings has to put them back.
  static void SetUpTestSuite() { LoadLibrary("kolvex-capi-"); }
};

// Runs first (gtest keeps declaration order within a file): nothing loaded yet.
TEST_F(CInterface, BeforeAnyReportEverythingAnswersMinusOneOrNothing) {
  // Both buffers start with known text, so the check at the end can tell a name left alone from
  // one overwritten by the failed ItemInfo.
  char name[256] = "n", format[256] = "f";
  EXPECT_EQ(lib->FindBand("X"), -1);
  EXPECT_EQ(lib->ItemCount(0), -1);
  EXPECT_EQ(lib->FindItem(0, "X"), -1);
  EXPECT_EQ(lib->ItemInfo(0, 0, name, format), -1);
  lib->AgrItem(0, 0, "v");
  lib->NewRep();
  lib->PreviewRep();
  lib->PrintRep();
  lib->SetPage(80, 200);
  lib->SetFont("Arial", 10, 0);
  lib->SetPrinter("*");
  // The calls above return nothing, so silence is all there is to check. With a report loaded,
  // PreviewRep and PrintRep do send a message here, as a later test shows.
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(lib->ExportRep("out.pdf", "pdf"), -1);
  EXPECT_EQ(lib->SetThermal(203, 576), -1);
  EXPECT_STREQ(name, "n");
}

TEST_F(CInterface, NullArgumentsNeverBringTheHostDown) {
  lib->InitReport(nullptr, nullptr);
  EXPECT_EQ(lib->FindBand(nullptr), -1);
  EXPECT_EQ(lib->FindItem(0, nullptr), -1);
  lib->AgrItem(0, 0, nullptr);
  lib->SetPrinter(nullptr);
  lib->SetFont(nullptr, 10, 0);
  EXPECT_EQ(lib->ExportRep(nullptr, nullptr), -1);
  EXPECT_EQ(lib->AbrirCaja(nullptr, nullptr, 0), -1);
  // A null buffer of size 0 asks only for the length, which lets a host size its buffer before
  // fetching the text.
  EXPECT_EQ(lib->LastError(nullptr, 0), static_cast<int32_t>(lib->Error().size()));
}

TEST_F(CInterface, DirectoryAndFormatsThroughTheExports) {
  lib->InitReport(Write("dir.def", R"(
TITULO 'Factura'
BANDA CABECERA ENCPAGINA
  CAMPO EMPRESA
  CAMPO TOTAL FORMATO '#,##0.00'
  CAMPO RAYA FIGURA
BANDA LINEA DETALLE
  CAMPO CANT
  CAMPO DESC
)")
                      .c_str(),
                  "");
  // Bands, and the items within a band, are numbered from 0 in the order of the definition: LINEA
  // is band 1 and its second field DESC is item 1.
  EXPECT_EQ(lib->FindBand("CABECERA"), 0);
  // Names match by exact case.
  EXPECT_EQ(lib->FindBand("cabecera"), -1);
  EXPECT_EQ(lib->FindBand("LINEA"), 1);
  EXPECT_EQ(lib->ItemCount(0), 3);
  // The definition has two bands, 0 and 1, so 2 is the first index past the end.
  EXPECT_EQ(lib->ItemCount(2), -1);
  EXPECT_EQ(lib->FindItem(1, "DESC"), 1);
  char name[256], format[256];
  // RAYA has no FORMATO. ItemInfo then succeeds and fills in the name but leaves the format buffer
  // as it was, so a caller that reuses a buffer must reset it itself or it will read the previous
  // item's format.
  std::strcpy(format, "keep");
  EXPECT_EQ(lib->ItemInfo(0, 2, name, format), 0);
  EXPECT_STREQ(name, "RAYA");
  EXPECT_STREQ(format, "keep");
  EXPECT_EQ(lib->ItemInfo(0, 1, name, format), 0);
  EXPECT_STREQ(format, "#,##0.00");
  EXPECT_EQ(lib->ItemInfo(0, 3, name, format), -1);
}

TEST_F(CInterface, UnknownItemReachesTheHandlerAndLastError) {
  lib->InitReport(Write("one.def", "BANDA B DETALLE CAMPO A CAMPO C").c_str(), nullptr);
  lib->AgrItem(2, 9, "x");
  ASSERT_EQ(messages, std::vector<std::string>{"ERROR: Item no existe (2 , 9)"});
  EXPECT_EQ(lib->Error(), "ERROR: Item no existe (2 , 9)");
  char small[8];
  // The result is the length of the whole text, 29, not of the part copied. Eight bytes hold the
  // seven characters "ERROR: " and the terminator, so a result of at least the buffer size means
  // the text was cut.
  EXPECT_EQ(lib->LastError(small, sizeof small), 29);
  EXPECT_STREQ(small, "ERROR: ");
  // A call that succeeds clears the last error; the length is 0 again.
  lib->AgrItem(0, 1, "ok");
  EXPECT_EQ(lib->LastError(nullptr, 0), 0);
}

// With the address space capped (in a child process), the value that no
// longer fits is the host's error as the store's own failures are, and the
// store takes values again once there is memory.
TEST_F(CInterface, MemoryRunningOutIsTheLastErrorAndTheStoreGoesOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
  // The threadsafe style runs the test program again for the child instead of only forking, so the
  // child goes through this test from the top and loads the definition itself.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  lib->InitReport(Write("memory.def", "BANDA B DETALLE CAMPO A").c_str(), nullptr);
  // Runs only in the child of EXPECT_EXIT, so neither the memory cap nor _exit touches the other
  // tests. The exit code names the failed step: 2 for the wrong messages, 3 for the wrong last
  // error, 4 when the store does not recover or sends a second message.
  auto fill = [] {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    // The first number in statm is the total size of the address space, in pages.
    statm >> pages;
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    rlimit capped = old;
    // The cap is today's size plus 48 MiB. It is relative because the size already in use differs
    // from run to run, and a fixed cap could fail before the first value.
    capped.rlim_cur = pages * sysconf(_SC_PAGESIZE) + (48 << 20);
    setrlimit(RLIMIT_AS, &capped);
    const std::string value(20000, 'v');
    // 100000 values of 20000 bytes would be 2 GB, far over the 48 MiB left, so the loop is meant
    // to end on the message and the count only stops it from running on for ever.
    for (int i = 0; i < 100000 && messages.empty(); ++i) lib->AgrItem(0, 0, value.c_str());
    // The limit goes back up before the checks, which need memory themselves. Only the soft limit
    // was lowered, so the process may raise it again.
    setrlimit(RLIMIT_AS, &old);
    if (messages != std::vector<std::string>{"ERROR: Memoria insuficiente"}) _exit(2);
    if (lib->Error() != "ERROR: Memoria insuficiente") _exit(3);
    lib->AgrItem(0, 0, "after");
    _exit(lib->LastError(nullptr, 0) == 0 && messages.size() == 1 ? 0 : 4);
  };
  EXPECT_EXIT(fill(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CInterface, WithoutPrinterPreviewAndPrintSaySoOncePerCall) {
  lib->InitReport(Write("np.def", "BANDA B DETALLE CAMPO A").c_str(), nullptr);
  lib->AgrItem(0, 0, "x");
  lib->PreviewRep();
  lib->PrintRep();
  EXPECT_EQ(messages, (std::vector<std::string>{"ERROR: No hay impresora definida.",
                                                "ERROR: No hay impresora definida."}));
}

TEST_F(CInterface, DefinitionErrorKeepsWhatWasReadAndReachesTheHost) {
  // 1.2.3 is no number, and reading stops there: UNO and DOS stay in the report, TRES after the
  // error is never reached.
  lib->InitReport(
      Write("bad.def", "BANDA UNO TITULO BANDA DOS TITULO ALTO 1.2.3 BANDA TRES").c_str(),
      "Titulo");
  // Copied at once, because the calls that follow may replace the library's own text.
  const std::string error = lib->Error();
  EXPECT_NE(error.find("1.2.3"), std::string::npos);
  EXPECT_EQ(lib->FindBand("UNO"), 0);
  EXPECT_EQ(lib->FindBand("DOS"), 1);
  EXPECT_EQ(lib->FindBand("TRES"), -1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], error);
}

// A document that was written is no error: the host learns of the missing
// code from the warnings.
TEST_F(CInterface, QrValueTooLongDrawsNothingAndSaysSoThroughLastWarnings) {
  lib->InitReport(
      Write("qr.def", "BANDA T TITULO CAMPO Q BARRAS TIPO QRL ANCHO 40 ALTO 40").c_str(), nullptr);
  lib->AgrItem(0, 0, std::string(2954, 'a').c_str());  // one byte past 40-L
  const std::string pdf = (dir / "qr.pdf").string();
  // The result is the number of pages, so a code that could not be drawn still counts as a written
  // document.
  EXPECT_EQ(lib->ExportRep(pdf.c_str(), "pdf"), 1);
  EXPECT_EQ(lib->Error(), "");
  EXPECT_NE(lib->Warnings().find("(demasiado largo para un codigo QR: 2954 bytes)"),
            std::string::npos)
      << lib->Warnings();
  EXPECT_TRUE(messages.empty());
  // No InitReport in between: the definition stays loaded after an export, and the empty warnings
  // below show that the long value no longer counts.
  lib->AgrItem(0, 0, std::string(2953, 'a').c_str());  // fits exactly
  EXPECT_EQ(lib->ExportRep(pdf.c_str(), "pdf"), 1);
  EXPECT_EQ(lib->Warnings(), "");
}

TEST_F(CInterface, LastWarningsCopiesAsLastErrorDoes) {
  lib->InitReport(Write("w.def", "BANDA B DETALLE SOBRA").c_str(), nullptr);
  const std::string all = lib->Warnings();
  ASSERT_EQ(all.rfind("AVISO: ", 0), 0u) << all;
  char buffer[8] = "xxxxxxx";
  // Size 4 gives three characters and the terminator, while the result is still the full length.
  EXPECT_EQ(lib->LastWarnings(buffer, 4), static_cast<int32_t>(all.size()));
  EXPECT_STREQ(buffer, "AVI");
  EXPECT_EQ(lib->LastWarnings(buffer, 0), static_cast<int32_t>(all.size()));
  EXPECT_STREQ(buffer, "AVI");  // nothing written into no room
  // A host may set its handler or code page before it asks.
  lib->SetMessageHandler(Capture);
  // The inner call sets 1252 and returns the page that was in force; the outer one sets that page
  // again, so the setting ends as it began.
  lib->SetCodePage(lib->SetCodePage(1252));
  EXPECT_EQ(lib->Warnings(), all);
  // Any ordinary call may clear the warnings, even a successful lookup like this one, so a host
  // has to fetch them first.
  lib->FindBand("B");
  EXPECT_EQ(lib->LastWarnings(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

// Not there, a folder, a pipe: still no box, as hosts have always seen it, but
// the last error names the file and no document is written from nothing.
TEST_F(CInterface, SettingTheHandlerOrCodePageKeepsTheLastError) {
  lib->InitReport(Write("keep.def", "BANDA B DETALLE CAMPO A").c_str(), nullptr);
  lib->AgrItem(99, 0, "x");
  const std::string error = lib->Error();
  ASSERT_EQ(error, "ERROR: Item no existe (99 , 0)");
  lib->SetMessageHandler(Capture);
  lib->SetCodePage(1252);
  EXPECT_EQ(lib->Error(), error);
}

TEST_F(CInterface, DefinitionThatCannotBeOpenedIsTheLastErrorAndNothingIsWritten) {
  const fs::path folder = dir / "carpeta.def";
  fs::create_directories(folder);
  const fs::path pipe = dir / "tubo.def";
  // The pipe has no writer. A plain open for reading would wait for ever, so InitReport has to
  // turn it down without such an open.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const fs::path& definition : {dir / "no-existe.def", folder, pipe}) {
    lib->InitReport(definition.c_str(), "Titulo");
    EXPECT_EQ(lib->Error(),
              "ERROR: No se puede abrir el archivo de definicion " + definition.string());
    const fs::path pdf = dir / "vacio.pdf";
    // Exporting after the failed load repeats the reason for that failure, so a host that only
    // checks the result of ExportRep still learns which file was at fault.
    EXPECT_EQ(lib->ExportRep(pdf.c_str(), "pdf"), -1);
    EXPECT_EQ(lib->Error(),
              "ERROR: No se puede abrir el archivo de definicion " + definition.string());
    EXPECT_FALSE(fs::exists(pdf));
  }
  // Unlike a syntax error inside a definition, a definition that cannot be opened sends nothing to
  // the handler.
  EXPECT_TRUE(messages.empty());
  // A definition that opens makes the next report whole again.
  lib->InitReport(Write("bien.def", "BANDA B TITULO CAMPO A").c_str(), nullptr);
  EXPECT_EQ(lib->Error(), "");
  EXPECT_EQ(lib->ExportRep((dir / "bien.pdf").c_str(), "pdf"), 1);
}

// Opening a pipe for reading waits for a writer: CheckReport must not open it.
TEST_F(CInterface, CheckReportOfAPipeReturnsAtOnce) {
  const fs::path pipe = dir / "check.def";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The call runs on its own thread so that a block shows up as a timeout here and does not hang
  // the whole run.
  auto check = std::async(std::launch::async, [&] {
    char text[4096];
    return lib->CheckReport(pipe.c_str(), text, sizeof text) > 0;
  });
  if (check.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "CheckReport blocks on a pipe";
    // A writer lets the blocked open go on, so the test can end.
    const int writer = open(pipe.c_str(), O_WRONLY);
    close(writer);
  }
  EXPECT_TRUE(check.get());
  // CheckReport ran on another thread, yet its error is read here: the last error is not kept per
  // thread.
  EXPECT_EQ(lib->Error(), "ERROR: No se puede abrir el archivo de definicion " + pipe.string());
}

// The printer list could not be read at all: the message stays the one hosts
// know, the last error says why.
TEST_F(CInterface, PrintWithTheServerUnreachableNamesIt) {
  lib->InitReport(Write("srv.def", "BANDA B DETALLE CAMPO A").c_str(), nullptr);
  lib->PrintRep();
  EXPECT_EQ(messages, std::vector<std::string>{"ERROR: No hay impresora definida."});
  EXPECT_EQ(lib->Error(),
            "ERROR: No hay impresora definida. No se puede conectar con el servidor de impresion "
            "127.0.0.1:1");
}

TEST_F(CInterface, CodePageSwitchReturnsThePreviousOne) {
  // Expects 1252 to be in force on entry, and the last call restores it for the tests that follow.
  EXPECT_EQ(lib->SetCodePage(65001), 1252);
  // An unknown page returns the current one, just as a successful switch does, so the result alone
  // does not show a refusal. The next call, which returns 65001 again, does.
  EXPECT_EQ(lib->SetCodePage(12345), 65001);  // unknown: unchanged
  EXPECT_EQ(lib->SetCodePage(1252), 65001);
}

TEST_F(CInterface, CashDrawerWritesOverTheStartOfAFile) {
  std::string path = Write("drawer.bin", "0123456789");
  // The pulse contains a zero byte, which is why its length travels beside it and it is never
  // handled as a C string.
  const char pulse[] = {27, 'p', 0, 25, static_cast<char>(250)};
  EXPECT_EQ(lib->AbrirCaja(path.c_str(), pulse, 5), 1);
  // A length of 0 opens the device, writes nothing and counts as success.
  EXPECT_EQ(lib->AbrirCaja(path.c_str(), pulse, 0), 1);
  std::ifstream in(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Five bytes replaced "01234" and "56789" is still there: the file is neither truncated nor
  // appended to.
  EXPECT_EQ(content, std::string(pulse, 5) + "56789");
  EXPECT_EQ(lib->AbrirCaja((dir / "missing").c_str(), pulse, 5), -1);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

// A serial drawer as a pseudo-terminal in cooked mode: the pulse's 0x0A and
// every other byte value arrive as the host gave them.
TEST_F(CInterface, CashDrawerBytesReachATerminalUnchanged) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios line{};
  ASSERT_EQ(::tcgetattr(slave, &line), 0);
  // With these flags the terminal sends 0x0A out as 0x0D 0x0A, so the bytes only arrive unchanged
  // if AbrirCaja switches that processing off.
  line.c_oflag |= OPOST | ONLCR;
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &line), 0);
  std::string all;
  for (int value = 0; value < 256; ++value) all.push_back(static_cast<char>(value));
  // The explicit length 5 keeps the part after the zero byte, where a plain literal would end.
  for (const std::string& bytes : {std::string("\x1Bp\x00\n2", 5), all}) {
    EXPECT_EQ(lib->AbrirCaja(name, bytes.data(), static_cast<int32_t>(bytes.size())), 1);
    std::string got;
    pollfd ready{master, POLLIN, 0};
    // Waits up to 5 seconds for the first byte, then stops after 100 ms of quiet. Reading may go 8
    // bytes past the expected size, so added bytes are seen and not left in the terminal.
    while (got.size() < bytes.size() + 8 && ::poll(&ready, 1, got.empty() ? 5000 : 100) == 1) {
      char buffer[512];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    // Compared inside EXPECT_TRUE so that a failure prints two counts and not 256 raw bytes.
    EXPECT_TRUE(got == bytes) << got.size() << " bytes arrived for " << bytes.size();
  }
  ::close(master);
  ::close(slave);
}

TEST_F(CInterface, ExportsInAnyOrderKeepTheProcessAlive) {
  const std::string def = Write("any.def", "BANDA T TITULO CAMPO X BANDA D DETALLE CAMPO Y");
  char a[256], b[256];
  // Three rounds, because each one starts from the state the last one left, a report loaded from
  // null. Nothing is checked but survival: calls out of order, negative indexes, a 70000-byte
  // value and a page height of 1e300.
  for (int round = 0; round < 3; ++round) {
    lib->NewRep();
    lib->PrintRep();
    lib->AgrItem(1, 0, "v");
    lib->SetPage(-1, 1e300);
    lib->SetFont("", -5, -1);
    lib->InitReport(def.c_str(), "t");
    lib->ItemInfo(-1, -1, a, b);
    lib->AgrItem(1, 0, std::string(70000, 'x').c_str());
    lib->AgrItem(300, 300, "v");
    lib->PreviewRep();
    lib->NewRep();
    lib->NewRep();
    lib->InitReport(nullptr, nullptr);
  }
  SUCCEED();
}

}  // namespace

namespace {

// Stream iterators on a binary stream keep whitespace and zero bytes, which the >> operator would
// not. A file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(CInterface, AReceiptPrintersValuesAreCheckedBeforeAnythingIsWritten) {
  struct Case {
    std::string termica;
    std::string error;  // empty: written
  };
  // Values sit on both sides of the limits: 601 is just over 600 and 4097 just over 4096. A
  // missing number is accepted and so is a width of 0, but a written resolution of 0 is refused.
  const Case cases[] = {
      {"TERMICA 203 384", ""},
      {"TERMICA", ""},
      {"TERMICA 0 576", "ERROR: Resolucion de impresora termica no valida: 0 ppp (60 a 600)"},
      {"TERMICA 601", "ERROR: Resolucion de impresora termica no valida: 601 ppp (60 a 600)"},
      {"TERMICA 203 0", ""},  // the printable width
      {"TERMICA 203 4097", "ERROR: Ancho de impresora termica no valido: 4097 puntos (1 a 4096)"},
  };
  const fs::path out = dir / "recibo.escpos";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.termica);
    // Removes the previous case's output, which would otherwise make a refused case look as if it
    // had written a file.
    fs::remove(out);
    // 200 mm of paper: longer than a printer takes in one image.
    lib->InitReport(Write("termica.def", "MEDIDA MILIMETROS\nPAPEL 80 200\n" + c.termica +
                                             "\nBANDA D DETALLE ALTO 5 CAMPO X ANCHO 60 ALTO 5\n")
                        .c_str(),
                    nullptr);
    lib->AgrItem(0, 0, "Pan de molde");
    const int pages = lib->ExportRep(out.c_str(), "escpos");
    if (c.error.empty()) {
      EXPECT_EQ(pages, 1) << lib->Error();
      const std::string stream = ReadBytes(out);
      EXPECT_EQ(stream.substr(0, 2), "\x1B@");
      // The length 4 keeps the closing zero byte in the expected text.
      EXPECT_EQ(stream.substr(stream.size() - 4), std::string("\x1DV\x42\0", 4));
    } else {
      EXPECT_EQ(pages, -1);
      EXPECT_EQ(lib->Error(), c.error);
      EXPECT_FALSE(fs::exists(out));
    }
  }
  lib->InitReport(Write("termica.def", "BANDA D DETALLE CAMPO X\n").c_str(), nullptr);
  // A missing name under /dev has to be refused, not created as an ordinary file that would
  // swallow the receipt.
  EXPECT_EQ(lib->ExportRep("/dev/kolvex-no-printer", "escpos"), -1);
  EXPECT_EQ(lib->Error(), "ERROR: No existe el dispositivo /dev/kolvex-no-printer");
  EXPECT_FALSE(fs::exists("/dev/kolvex-no-printer"));
}

// Every way AbrirCaja cannot open a device is named, in the words ExportRep
// uses for a device; the result stays -1 and a drawer that opened says nothing.
TEST_F(CInterface, ACashDrawerThatCannotBeOpenedSaysWhy) {
  const std::string file = Write("drawer.bin", "0123");
  const std::string missing = (dir / "COM9").string();
  // "/tmp/" and 5000 letters make the 5005 characters in the message, which quotes only the first
  // 60 of them and then three dots.
  const std::string longName = "/tmp/" + std::string(5000, 'a');
  struct Case {
    const char* device;
    std::string error;
  };
  const Case cases[] = {
      {nullptr, "ERROR: Falta el nombre del dispositivo"},
      {"", "ERROR: Falta el nombre del dispositivo"},
      {missing.c_str(), "ERROR: No existe el dispositivo " + missing},
      {dir.c_str(), "ERROR: " + dir.string() + " es una carpeta, no un dispositivo"},
      {longName.c_str(), "ERROR: El nombre del dispositivo es demasiado largo (5005 caracteres): " +
                             longName.substr(0, 60) + "..."},
  };
  const char pulse[] = {27, 'p', 0, 25, static_cast<char>(250)};
  for (const Case& c : cases) {
    EXPECT_EQ(lib->AbrirCaja(c.device, pulse, 5), -1) << c.error;
    EXPECT_EQ(lib->Error(), c.error);
    // A good call after each failure shows that the error is cleared, and lets the next case start
    // from an empty one.
    EXPECT_EQ(lib->AbrirCaja(file.c_str(), pulse, 5), 1);
    EXPECT_EQ(lib->Error(), "");
  }
  EXPECT_TRUE(messages.empty()) << "a drawer is no reason to stop the till with a message";
}

// A receipt printer out of paper, as a pseudo-terminal nobody reads: it
// takes a few kilobytes and then nothing. ExportRep gives up within its
// bound (ten seconds without a byte taken) instead of holding the till.
TEST_F(CInterface, AReceiptPrinterThatTakesNothingIsGivenUpWithinTheBound) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  lib->InitReport(Write("rollo.def",
                        "MEDIDA MILIMETROS\nPAPEL 80 0\nTERMICA 203 576\n"
                        "BANDA D DETALLE ALTO 5 CAMPO X ANCHO 70 ALTO 5\n")
                      .c_str(),
                  nullptr);
  // 100 lines of 5 mm are 500 mm of paper, about 3996 dot rows at 203 per inch. At 576 / 8 = 72
  // bytes a row, a plain bitmap of that is some 287 kB, far more than the terminal holds unread.
  for (int i = 0; i < 100; ++i) lib->AgrItem(0, 0, "Pan de molde integral  1 x 2.35");
  const auto start = std::chrono::steady_clock::now();
  auto exported = std::async(std::launch::async, [&] { return lib->ExportRep(name, "escpos"); });
  // 40 seconds is well past the bound, so only a real hang ends up here; draining the master side
  // then lets the export finish.
  if (exported.wait_for(std::chrono::seconds(40)) != std::future_status::ready) {
    ADD_FAILURE() << "ExportRep still waits on a printer that takes nothing";
    char buffer[65536];  // let it finish
    while (exported.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
      if (::read(master, buffer, sizeof buffer) <= 0) break;
  }
  EXPECT_EQ(exported.get(), -1);
  const auto took = std::chrono::steady_clock::now() - start;
  // The lower limit shows that the export really waited for the printer and did not fail at once;
  // the upper one leaves a slow machine 5 seconds over the bound.
  EXPECT_GE(took, std::chrono::seconds(9));
  EXPECT_LT(took, std::chrono::seconds(15));
  EXPECT_EQ(lib->Error(), std::string("ERROR: El dispositivo ") + name +
                              " no acepta datos: no tomo ningun byte en 10 segundos (impresora "
                              "sin papel, con la tapa abierta o apagada?); se enviaron enteras 0 "
                              "de 1 paginas, la pagina 1 quedo a medias");
  ::close(master);
  ::close(slave);
}

// A line to 70 mm from the margin: a 58 mm head (384 dots) cuts it, an 80 mm one does not.
TEST_F(CInterface, InkBeyondTheReceiptPrintersWidthIsCutWithAWarning) {
  // The value is set flush right, so its ink ends near 70 mm. At 203 dots per inch, 384 dots cover
  // 48 mm and 576 cover 72 mm, so only the narrower head loses part of it.
  const std::string def =
      Write("ancho.def",
            "MEDIDA MILIMETROS\nPAPEL 80 0\nMARGEN 3 3 3 3\n"
            "BANDA D DETALLE ALTO 6 CAMPO X ANCHO 70 ALTO 6 JUSTIFICACION DERECHA\n");
  struct Case {
    int dots;
    std::string warnings;
  };
  const Case cases[] = {
      {384, "AVISO: Lo impreso fuera de los 384 puntos de la impresora termica se ha cortado\n"},
      {576, ""},
  };
  for (const Case& c : cases) {
    lib->InitReport(def.c_str(), nullptr);
    // The definition has no TERMICA line, so the head comes from this call alone and one
    // definition serves both cases.
    ASSERT_EQ(lib->SetThermal(203, c.dots), 0);
    lib->AgrItem(0, 0, "TOTAL 12.50");
    EXPECT_EQ(lib->ExportRep((dir / "ancho.escpos").c_str(), "escpos"), 1) << lib->Error();
    EXPECT_EQ(lib->Warnings(), c.warnings) << c.dots;
  }
}

TEST_F(CInterface, SetThermalTakesTheValuesOfAHeadAndNothingElse) {
  lib->InitReport(Write("t.def", "BANDA D DETALLE CAMPO X").c_str(), nullptr);
  struct Case {
    int dpi, dots, result;
  };
  // The accepted ranges are 60 to 600 for the resolution and 1 to 4096 for the dots, each tried at
  // its ends and just outside. 0 is allowed for either; -1 passes as a resolution but not as a
  // number of dots.
  const Case cases[] = {{203, 576, 0},   {180, 512, 0},  {0, 0, 0},   {-1, 0, 0},
                        {59, 576, -1},   {601, 0, -1},   {-2, 0, -1}, {203, -1, -1},
                        {203, 4097, -1}, {600, 4096, 0}, {60, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(lib->SetThermal(c.dpi, c.dots), c.result) << c.dpi << " " << c.dots;
  // Repeated here because the last case in the table succeeds, and the error text must come from a
  // refused call.
  EXPECT_EQ(lib->SetThermal(203, 4097), -1);
  EXPECT_EQ(lib->Error(), "ERROR: Ancho de impresora termica no valido: 4097 puntos (1 a 4096)");
}

}  // namespace
