// The library as a host sees it: loaded with dlopen, driven through the
// public header only. The process has no printer (CUPS is pointed at a port
// where nothing listens) and no screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LibraryLoader.h"

namespace {

namespace fs = std::filesystem;
using kolvex_host::Kolvex;

std::vector<std::string> g_messages;
void KOLVEX_API Capture(const char* text) { g_messages.emplace_back(text); }

class CInterface : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("CUPS_SERVER", "127.0.0.1:1", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    lib = new Kolvex(KOLVEX_LIBRARY);
    dir = fs::temp_directory_path() / ("kolvex-capi-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  void SetUp() override {
    g_messages.clear();
    lib->SetMessageHandler(Capture);
  }
  static std::string Write(const std::string& name, const std::string& text) {
    fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  static Kolvex* lib;
  static fs::path dir;
};
Kolvex* CInterface::lib = nullptr;
fs::path CInterface::dir;

// Runs first (gtest keeps declaration order within a file): nothing loaded yet.
TEST_F(CInterface, BeforeAnyReportEverythingAnswersMinusOneOrNothing) {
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
  EXPECT_TRUE(g_messages.empty());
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
  EXPECT_EQ(lib->FindBand("CABECERA"), 0);
  EXPECT_EQ(lib->FindBand("cabecera"), -1);
  EXPECT_EQ(lib->FindBand("LINEA"), 1);
  EXPECT_EQ(lib->ItemCount(0), 3);
  EXPECT_EQ(lib->ItemCount(2), -1);
  EXPECT_EQ(lib->FindItem(1, "DESC"), 1);
  char name[256], format[256];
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
  ASSERT_EQ(g_messages, std::vector<std::string>{"ERROR: Item no existe (2 , 9)"});
  EXPECT_EQ(lib->Error(), "ERROR: Item no existe (2 , 9)");
  char small[8];
  EXPECT_EQ(lib->LastError(small, sizeof small), 29);
  EXPECT_STREQ(small, "ERROR: ");
  lib->AgrItem(0, 1, "ok");
  EXPECT_EQ(lib->LastError(nullptr, 0), 0);
}

TEST_F(CInterface, WithoutPrinterPreviewAndPrintSaySoOncePerCall) {
  lib->InitReport(Write("np.def", "BANDA B DETALLE CAMPO A").c_str(), nullptr);
  lib->AgrItem(0, 0, "x");
  lib->PreviewRep();
  lib->PrintRep();
  EXPECT_EQ(g_messages, (std::vector<std::string>{"ERROR: No hay impresora definida.",
                                                  "ERROR: No hay impresora definida."}));
}

TEST_F(CInterface, DefinitionErrorKeepsWhatWasReadAndReachesTheHost) {
  lib->InitReport(Write("bad.def", "BANDA UNO TITULO BANDA DOS TITULO ALTO 1.2.3 BANDA TRES").c_str(),
                  "Titulo");
  const std::string error = lib->Error();
  EXPECT_NE(error.find("1.2.3"), std::string::npos);
  EXPECT_EQ(lib->FindBand("UNO"), 0);
  EXPECT_EQ(lib->FindBand("DOS"), 1);
  EXPECT_EQ(lib->FindBand("TRES"), -1);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], error);
}

TEST_F(CInterface, QrValueTooLongDrawsNothingAndSaysSoThroughLastError) {
  lib->InitReport(Write("qr.def", "BANDA T TITULO CAMPO Q BARRAS TIPO QRL ANCHO 40 ALTO 40")
                      .c_str(),
                  nullptr);
  lib->AgrItem(0, 0, std::string(2954, 'a').c_str());  // one byte past 40-L
  const std::string pdf = (dir / "qr.pdf").string();
  EXPECT_EQ(lib->ExportRep(pdf.c_str(), "pdf"), 1);
  EXPECT_EQ(lib->Error(), "ERROR: El valor es demasiado largo para un codigo QR (2954 bytes)");
  EXPECT_TRUE(g_messages.empty());
  lib->AgrItem(0, 0, std::string(2953, 'a').c_str());  // fits exactly
  EXPECT_EQ(lib->ExportRep(pdf.c_str(), "pdf"), 1);
  EXPECT_EQ(lib->Error(), "");
}

TEST_F(CInterface, CodePageSwitchReturnsThePreviousOne) {
  EXPECT_EQ(lib->SetCodePage(65001), 1252);
  EXPECT_EQ(lib->SetCodePage(12345), 65001);  // unknown: unchanged
  EXPECT_EQ(lib->SetCodePage(1252), 65001);
}

TEST_F(CInterface, CashDrawerWritesOverTheStartOfAFile) {
  std::string path = Write("drawer.bin", "0123456789");
  const char pulse[] = {27, 'p', 0, 25, static_cast<char>(250)};
  EXPECT_EQ(lib->AbrirCaja(path.c_str(), pulse, 5), 1);
  EXPECT_EQ(lib->AbrirCaja(path.c_str(), pulse, 0), 1);
  std::ifstream in(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, std::string(pulse, 5) + "56789");
  EXPECT_EQ(lib->AbrirCaja((dir / "missing").c_str(), pulse, 5), -1);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(CInterface, ExportsInAnyOrderKeepTheProcessAlive) {
  const std::string def = Write("any.def", "BANDA T TITULO CAMPO X BANDA D DETALLE CAMPO Y");
  char a[256], b[256];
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

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(CInterface, AReceiptPrintersValuesAreCheckedBeforeAnythingIsWritten) {
  struct Case {
    std::string termica;
    std::string error;  // empty: written
  };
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
      EXPECT_EQ(stream.substr(stream.size() - 4), std::string("\x1DV\x42\0", 4));
    } else {
      EXPECT_EQ(pages, -1);
      EXPECT_EQ(lib->Error(), c.error);
      EXPECT_FALSE(fs::exists(out));
    }
  }
  lib->InitReport(Write("termica.def", "BANDA D DETALLE CAMPO X\n").c_str(), nullptr);
  EXPECT_EQ(lib->ExportRep("/dev/kolvex-no-printer", "escpos"), -1);
  EXPECT_EQ(lib->Error(), "ERROR: No existe el dispositivo /dev/kolvex-no-printer");
  EXPECT_FALSE(fs::exists("/dev/kolvex-no-printer"));
}

TEST_F(CInterface, SetThermalTakesTheValuesOfAHeadAndNothingElse) {
  lib->InitReport(Write("t.def", "BANDA D DETALLE CAMPO X").c_str(), nullptr);
  struct Case {
    int dpi, dots, result;
  };
  const Case cases[] = {{203, 576, 0},   {180, 512, 0},  {0, 0, 0},   {-1, 0, 0},
                        {59, 576, -1},   {601, 0, -1},   {-2, 0, -1}, {203, -1, -1},
                        {203, 4097, -1}, {600, 4096, 0}, {60, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(lib->SetThermal(c.dpi, c.dots), c.result) << c.dpi << " " << c.dots;
  EXPECT_EQ(lib->SetThermal(203, 4097), -1);
  EXPECT_EQ(lib->Error(), "ERROR: Ancho de impresora termica no valido: 4097 puntos (1 a 4096)");
}

}  // namespace
