// The ESC/POS writer against a decoder of its own commands: the printed
// image rebuilt from the stream is the page as the PNG writer draws it at
// the head's resolution, dot for dot, and its barcodes scan.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "EscPosDecoder.h"
#include "PaintTestTools.h"
#include "PictureFixtures.h"
#include "engine/KolvexError.h"
#include "engine/Layout.h"
#include "lib/EscPosOutput.h"
#include "model/RepDef.h"
#include "parser/RepParser.h"
#include "platform/posix/CairoDotRaster.h"
#include "platform/posix/PangoTextMetrics.h"
#include "platform/posix/PngExport.h"
#include "render/EscPosWriter.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;
using testing::DecodedStream;
using testing::DecodeEscPos;
using testing::PrintedPage;

// A file that cannot be opened reads as an empty string, so a caller sees it as a mismatch or an
// empty stream and not as an error raised here.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Rows of dots as the writer takes them, from a picture of '#' and '.'.
struct Raster {
  // Width of the head in dots. A picture row may be shorter, and what it leaves out is white, but
  // a row must not run past the last whole byte, or its bits would land in the next row.
  int Dots;
  std::vector<std::string> Picture;  // one text per row
  // The leftmost dot is the highest bit of its byte and rows are padded to whole bytes. With 12
  // dots a row takes (12 + 7) / 8 = 2 bytes, and dot 11 sets bit 0x80 >> 3 = 0x10 of the second.
  std::vector<uint8_t> Packed() const {
    const int rowBytes = (Dots + 7) / 8;
    std::vector<uint8_t> rows(Picture.size() * rowBytes, 0);
    for (std::size_t y = 0; y < Picture.size(); ++y)
      for (int x = 0; x < static_cast<int>(Picture[y].size()); ++x)
        if (Picture[y][x] == '#')
          rows[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return rows;
  }
};

// Sends the whole picture as one page in a single AddRows call, so splitting it into bands and
// feeds is left to the writer. The origin is 0 because the rows already start at the head's first
// dot.
std::string Encoded(const Raster& raster, int dpi) {
  std::string out;
  EscPosWriter writer(out, ThermalHead{dpi, raster.Dots, 0});
  writer.BeginPage();
  const std::vector<uint8_t> rows = raster.Packed();
  writer.AddRows(rows.data(), static_cast<int>(raster.Picture.size()));
  writer.EndPage();
  return out;
}

// Turns a decoded page back into text. Dark answers false outside the page, so a page narrower
// than `dots`, or one made of feeds alone with width 0, reads as white. Trailing white is dropped,
// which makes a fed row and a white raster row the same empty string.
std::vector<std::string> PictureOf(const PrintedPage& page, int dots) {
  std::vector<std::string> picture;
  for (int y = 0; y < page.Height(); ++y) {
    std::string row;
    for (int x = 0; x < dots; ++x) row += page.Dark(x, y) ? '#' : '.';
    while (!row.empty() && row.back() == '.') row.pop_back();
    picture.push_back(row);
  }
  return picture;
}

// Gives the expected picture the form PictureOf returns: "#...#" keeps its inner dots, while "#.."
// becomes "#". It works on its own copy, so the case's raster stays as written.
std::vector<std::string> Trimmed(std::vector<std::string> picture) {
  for (std::string& row : picture)
    while (!row.empty() && row.back() == '.') row.pop_back();
  return picture;
}

// Builds a picture from runs of equal rows: {{1, "#"}, {40, ""}} is one inked row above forty
// white ones.
std::vector<std::string> Rows(std::initializer_list<std::pair<int, std::string>> runs) {
  std::vector<std::string> rows;
  for (const auto& [count, row] : runs) rows.insert(rows.end(), count, row);
  return rows;
}

// Checks the dots and also how they travel: the right picture sent as plain raster throughout
// would still fail on the feed count.
TEST(EscPosWriter, TheDecodedRasterIsTheOneGivenWithFeedsForTheWhiteRuns) {
  struct Case {
    const char* what;
    int dpi;
    Raster raster;
    int feeds;   // ESC J commands expected
    int images;  // GS v 0 commands expected
  };
  const std::string wide(576, '#');
  // ESC J counts units in one byte, so at one row a unit 600 white rows take three feeds: 255 +
  // 255 + 90. At 300 dpi the resolution does not fit the single byte of GS P, so a unit is two
  // rows: 41 white rows are 20 units and one row left over for raster. At 301 dpi no feed is
  // expected and the 43 rows go as one image. The three images for 300 rows depend on
  // kEscPosBandRows: full bands of 100 to 149 rows give that count.
  const Case cases[] = {
      {"a line, white, a line",
       203,
       {16, Rows({{1, "#..............#"}, {40, ""}, {1, "##"}})},
       1,
       2},
      {"a short white gap stays raster", 203, {16, Rows({{3, "#"}, {1, ""}, {3, "#"}})}, 0, 1},
      {"white before the first ink", 203, {8, Rows({{30, ""}, {2, "#.#"}})}, 1, 1},
      {"white at the end is fed", 203, {8, Rows({{2, "#"}, {600, ""}})}, 3, 1},
      {"a width that is not whole bytes",
       203,
       {12, Rows({{2, "############"}, {1, "...........#"}})},
       0,
       1},
      {"taller than a band", 203, {576, Rows({{300, wide}})}, 0, 3},
      {"300 dpi feeds in pairs of rows", 300, {8, Rows({{1, "#"}, {41, ""}, {1, "#"}})}, 1, 2},
      {"301 dpi cannot feed whole rows", 301, {8, Rows({{1, "#"}, {41, ""}, {1, "#"}})}, 0, 1},
      {"nothing at all", 203, {8, Rows({{50, ""}})}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string stream = Encoded(c.raster, c.dpi);
    const DecodedStream decoded = DecodeEscPos(stream, c.dpi);
    ASSERT_EQ(decoded.Error, "");
    // Must stop the test when it fails, since Pages[0] is read below.
    ASSERT_EQ(decoded.Pages.size(), 1u);
    EXPECT_EQ(stream.substr(0, 2), "\x1B@");
    // The length 4 is needed because the command ends in a zero byte, at which a plain literal
    // would end. 0x42 is mode 66, which the decoder takes as the four-byte form of GS V.
    EXPECT_EQ(stream.substr(stream.size() - 4), std::string("\x1DV\x42\0", 4));
    EXPECT_EQ(decoded.Feeds, c.feeds);
    EXPECT_EQ(decoded.Images, c.images);
    EXPECT_LE(decoded.TallestImage, kEscPosBandRows);
    // Comparing whole vectors also checks the number of rows, so white lost or added at the top or
    // the end of the page shows.
    EXPECT_EQ(PictureOf(decoded.Pages[0], c.raster.Dots), Trimmed(c.raster.Picture));
  }
}

TEST(EscPosWriter, BitsPastTheHeadAreNeverSent) {
  // 12 dots: the last four bits of each row's second byte lie off the head.
  const std::vector<uint8_t> rows = {0x80, 0x0F, 0x00, 0x0F};
  std::string out;
  EscPosWriter writer(out, ThermalHead{203, 12, 0});
  writer.BeginPage();
  writer.AddRows(rows.data(), 2);
  writer.EndPage();
  const DecodedStream decoded = DecodeEscPos(out, 203);
  ASSERT_EQ(decoded.Error, "");
  // Sixteen columns are read, not the head's twelve, so that a stray bit would show. The second
  // row has bits only past the head and must come out white.
  EXPECT_EQ(PictureOf(decoded.Pages[0], 16), (std::vector<std::string>{"#", ""}));
}

TEST(ThermalHead, DefaultsAndLimits) {
  struct Case {
    ThermalPrinter printer;
    // Millimetres: the paper's width and its side margins.
    double width, left, right;
    int dpi, dots, origin;  // expected
  };
  // The origin is the left margin in dots: 3 / 25.4 * 203 = 23.98, so 24. For 58 mm at 180 dpi the
  // width is 411.02 dots, and 51 whole bytes make 408. The rounding applies to a width worked out
  // from the paper; a width the printer states, such as 12, is kept.
  const Case cases[] = {
      {{}, 80, 3, 3, 203, 584, 24},  // 74 mm: 591.4 dots, down to whole bytes
      {{ThermalUse::Always, 203, 576}, 80, 3, 3, 203, 576, 24},
      {{ThermalUse::Always, 180, 0}, 58, 0, 0, 180, 408, 0},
      {{ThermalUse::Always, 203, 384}, 58, 0, 0, 203, 384, 0},
      {{ThermalUse::Always, 203, 12}, 58, 0, 0, 203, 12, 0},  // as the printer says
      {{}, 2000, 0, 0, 203, 4096, 0},                         // no head is wider
      {{}, 0.5, 0, 0, 203, 8, 0},                             // at least a byte of dots
  };
  for (const Case& c : cases) {
    const ThermalHead head = PlaceThermalHead(c.printer, c.width, c.left, c.right);
    EXPECT_EQ(head.Dpi, c.dpi) << c.width;
    EXPECT_EQ(head.Dots, c.dots) << c.width;
    EXPECT_EQ(head.OriginDots, c.origin) << c.width;
  }

  // A null message marks a setting that must be accepted.
  struct Bad {
    ThermalPrinter printer;
    const char* message;
  };
  const Bad bad[] = {
      {{ThermalUse::Always, 203, 0}, nullptr},  // 0 dots: the printable width
      {{ThermalUse::Always, 0, 576},
       "ERROR: Resolucion de impresora termica no valida: 0 ppp (60 a 600)"},
      {{ThermalUse::Always, 59, 576}, "ERROR: Resolucion de impresora termica no valida: 59 ppp"},
      {{ThermalUse::Always, -5, 576}, "ERROR: Resolucion de impresora termica no valida: -5 ppp"},
      {{ThermalUse::Always, 203, 4097}, "ERROR: Ancho de impresora termica no valido: 4097 puntos"},
      {{ThermalUse::Always, 203, -1}, "ERROR: Ancho de impresora termica no valido: -1 puntos"},
  };
  for (const Bad& b : bad) {
    if (!b.message) {
      EXPECT_NO_THROW(PlaceThermalHead(b.printer, 80, 0, 0));
      continue;
    }
    try {
      PlaceThermalHead(b.printer, 80, 0, 0);
      // Reached when nothing was thrown. It records the failure without throwing, so the remaining
      // cases still run.
      ADD_FAILURE() << b.message;
    } catch (const KolvexError& e) {
      // With a start of 0, rfind can match only at the beginning, so a message is compared by its
      // start. That is why just one entry needs to spell out the allowed range.
      EXPECT_EQ(std::string(e.what()).rfind(b.message, 0), 0u) << e.what();
    }
  }
}

// A receipt laid out from a definition with real fonts.
struct LaidReceipt {
  TQRep report;
  PangoTextMetrics metrics;
  std::vector<Page> pages;
  DocumentTotals totals;

  // Stores `lines` records, the first being "Articulo numero 1" with "1.25", then the two codes,
  // and lays the report out. The definition must have a band LINEA, whose index is used unchecked;
  // CODIGOS may be absent.
  LaidReceipt(const std::string& definition, int lines, const std::string& qr,
              const std::string& ean) {
    testing::TempDir dir;
    const std::string path = dir.Path() / "recibo.def";
    // The stream is a temporary, closed at the end of this statement, so the definition is
    // completely written before LeaDefinicion opens it.
    std::ofstream(path, std::ios::binary) << definition;
    report.InicieDatos();
    LeaDefinicion(report, path);
    report.InstaleEventos();
    const int line = report.IndiceBanda("LINEA"), codes = report.IndiceBanda("CODIGOS");
    for (int i = 1; i <= lines; ++i) {
      report.AlmaceneItem(line, 0, ("Articulo numero " + std::to_string(i)).c_str());
      report.AlmaceneItem(line, 1, (std::to_string(i) + ".25").c_str());
      report.NuevoRegistro();
    }
    if (codes >= 0) {
      report.AlmaceneItem(codes, 0, qr.c_str());
      report.AlmaceneItem(codes, 1, ean.c_str());
    }
    report.NuevoRegistro();
    report.DetalleActual = report.SigBandaDetalle(-1);
    // Pages arrive one at a time through the callback and are moved into `pages`. The totals exist
    // only once the call returns, so a raster that needs them has to be made after the layout.
    totals =
        LayOutReport(report, metrics, [this](Page&& page) { pages.push_back(std::move(page)); });
  }
  // The report's data is released only here because the tests still read the report, through
  // ThermalHeadOf, after the layout.
  ~LaidReceipt() { report.LibereDatos(); }
};

// `termica` becomes a line of its own; an empty one leaves a blank line and so the default head.
// The amounts end at 52 + 20 = 72 mm from the margin, which 576 dots at 203 dpi (72.07 mm) and 512
// at 180 dpi (72.25 mm) just cover. Widening that field or moving it right would cut it in the
// tests that expect a whole receipt.
std::string ReceiptDefinition(const std::string& termica) {
  return "MEDIDA MILIMETROS\nPAPEL 80 0\nMARGEN 3 4 3 4\nFUENTE 'Courier New' 9 NEGRO\n" + termica +
         "\nBANDA CABECERA ENCPAGINA\n  ALTO 10\n  FUENTE Arial 12 NEGRO NEGRITA\n"
         "  CAMPO TIENDA VALOR 'Panaderia La Espiga' MARGEN 0 0 ANCHO 70 ALTO 7\n"
         "BANDA LINEA DETALLE\n  ALTO 5\n"
         "  CAMPO ARTICULO MARGEN 0 0 ANCHO 50 ALTO 5\n"
         "  CAMPO IMPORTE MARGEN 52 0 ANCHO 20 ALTO 5 JUSTIFICACION DERECHA\n"
         "BANDA CODIGOS RESUMEN\n  ALTO 70\n"
         "  CAMPO QR BARRAS TIPO QR MARGEN 17 1 ANCHO 38 ALTO 38\n"
         "  CAMPO EAN BARRAS TIPO EAN13 MARGEN 10 45 ANCHO 50 ALTO 20\n";
}

// The tool's error output is joined to its result, so a missing or failing zbarimg shows in the
// text of the failed expectation. The path goes to a shell in single quotes and must not contain
// one.
std::string Scanned(const std::string& picture) {
  return testing::RunCommand("zbarimg --quiet '" + picture + "' 2>&1");
}

// The files stay here after the run and are overwritten by the next. An error in creating the
// directory is not reported here; it shows when an export cannot write into it.
fs::path OutputDir() {
  const fs::path dir = fs::path(KOLVEX_SOURCE_DIR) / "test-output" / "escpos";
  std::error_code ignored;
  fs::create_directories(dir, ignored);
  return dir;
}

// The PNG writer's page at the head's resolution, as dots of the head.
PrintedPage PngDots(const std::string& path, const ThermalHead& head) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  PrintedPage page;
  const int width = cairo_image_surface_get_width(png),
            height = cairo_image_surface_get_height(png);
  const int stride = cairo_image_surface_get_stride(png);
  const unsigned char* data = cairo_image_surface_get_data(png);
  std::vector<uint8_t> packed((head.Dots + 7) / 8);
  page.Width = head.Dots;
  for (int y = 0; y < height; ++y) {
    // Rows are reached by the stride, in bytes, since cairo may pad them past the last pixel.
    // OriginDots is the image column that becomes the head's dot 0, which leaves out the left
    // margin the head does not reach.
    PackDots(reinterpret_cast<const uint32_t*>(data + y * stride), width, head.OriginDots,
             head.Dots, packed.data());
    std::vector<uint8_t> row(head.Dots);
    // Undoes the packing, highest bit first, to get the byte per dot that the decoder also
    // produces.
    for (int x = 0; x < head.Dots; ++x) row[x] = (packed[x / 8] >> (7 - x % 8)) & 1;
    page.Rows.push_back(std::move(row));
  }
  cairo_surface_destroy(png);
  return page;
}

TEST(EscPosExport, TheReceiptPrintsAsItsPngAtTheHeadsResolutionAndItsCodesScan) {
  struct Case {
    const char* name;
    std::string termica;
  };
  const Case cases[] = {{"recibo-80mm-203", "TERMICA 203 576"},
                        {"recibo-80mm-180", "TERMICA 180 512"},
                        {"recibo-predeterminado", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Twelve lines and both codes, with contents long enough to be told apart in the scanner's
    // output below.
    LaidReceipt receipt(ReceiptDefinition(c.termica), 12,
                        "https://example.org/ticket?n=T-2026-000123", "4006381333931");
    ASSERT_EQ(receipt.pages.size(), 1u);
    const ThermalHead head = ThermalHeadOf(receipt.report);
    const fs::path dir = OutputDir();
    const std::string png = (dir / (std::string(c.name) + ".png")).string();
    const std::string escpos = (dir / (std::string(c.name) + ".escpos")).string();
    ASSERT_EQ(ExportPng(PageList(receipt.pages), receipt.totals, receipt.metrics, png, head.Dpi),
              1);
    CairoDotRaster raster(receipt.metrics, receipt.totals, head.Dpi);
    ASSERT_EQ(ExportEscPos(PageList(receipt.pages), head, raster, escpos), 1);

    const DecodedStream decoded = DecodeEscPos(ReadAll(escpos), head.Dpi);
    ASSERT_EQ(decoded.Error, "");
    ASSERT_EQ(decoded.Pages.size(), 1u);
    EXPECT_TRUE(decoded.EndsWithCut);
    EXPECT_GT(decoded.Feeds, 0);
    const PrintedPage& printed = decoded.Pages[0];
    const PrintedPage expected = PngDots(png, head);
    // The loops below run over the expected rows only, so extra printed rows would go unnoticed
    // without this check.
    ASSERT_EQ(printed.Height(), expected.Height());
    int differing = 0, inked = 0;
    for (int y = 0; y < expected.Height(); ++y)
      for (int x = 0; x < head.Dots; ++x) {
        differing += printed.Dark(x, y) != expected.Dark(x, y);
        inked += expected.Dark(x, y);
      }
    EXPECT_EQ(differing, 0);
    // Two blank pages would also agree dot for dot; this makes sure there was something to
    // compare.
    EXPECT_GT(inked, 1000);

    const std::string pbm = (dir / (std::string(c.name) + "-impreso.pbm")).string();
    // The 16 white dots on each side give the scanner the quiet zone that barcodes need, which the
    // page cropped to the head may lack.
    testing::WritePbm(printed, pbm, 16);
    const std::string codes = Scanned(pbm);
    EXPECT_NE(codes.find("QR-Code:https://example.org/ticket?n=T-2026-000123"), std::string::npos)
        << codes;
    EXPECT_NE(codes.find("EAN-13:4006381333931"), std::string::npos) << codes;
  }
}

TEST(EscPosExport, InkBeyondTheHeadIsCutAndSaidSo) {
  // A 58 mm head on an 80 mm receipt: the right part of every line is cut.
  LaidReceipt receipt(ReceiptDefinition("TERMICA 203 384"), 2, "x", "4006381333931");
  // 384 dots at 203 dpi are 48 mm, while the fields of the receipt reach 72 mm.
  const ThermalHead head = ThermalHeadOf(receipt.report);
  CairoDotRaster raster(receipt.metrics, receipt.totals, head.Dpi);
  bool cut = false;
  const DecodedStream decoded =
      DecodeEscPos(EscPosStream(PageList(receipt.pages), head, raster, cut), 203);
  EXPECT_TRUE(cut);
  ASSERT_EQ(decoded.Error, "");
  EXPECT_LE(decoded.Pages[0].Width, 384);

  LaidReceipt fits(ReceiptDefinition("TERMICA 203 576"), 2, "x", "4006381333931");
  CairoDotRaster wide(fits.metrics, fits.totals, 203);
  // `cut` is still true from the first receipt, so the check below also proves that the call sets
  // it back to false.
  EscPosStream(PageList(fits.pages), ThermalHeadOf(fits.report), wide, cut);
  EXPECT_FALSE(cut);
}

TEST(EscPosExport, ARollOfThreeThousandLinesIsOnePageInBands) {
  // 3000 lines of 5 mm are 15 m of paper, about 120,000 rows at 203 dpi.
  LaidReceipt receipt(ReceiptDefinition("TERMICA 203 576"), 3000, "x", "4006381333931");
  ASSERT_EQ(receipt.pages.size(), 1u);
  const ThermalHead head = ThermalHeadOf(receipt.report);
  CairoDotRaster raster(receipt.metrics, receipt.totals, head.Dpi);
  bool cut = false;
  const std::string stream = EscPosStream(PageList(receipt.pages), head, raster, cut);
  const DecodedStream decoded = DecodeEscPos(stream, head.Dpi);
  ASSERT_EQ(decoded.Error, "");
  ASSERT_EQ(decoded.Pages.size(), 1u);
  // The decoder counts fed rows as well as raster ones, so a row lost or doubled where two bands
  // or a band and a feed meet would change the height.
  EXPECT_EQ(decoded.Pages[0].Height(), ThermalRows(receipt.pages[0], head.Dpi));
  EXPECT_LE(decoded.TallestImage, kEscPosBandRows);
  EXPECT_EQ(decoded.Cuts, 1);
}

TEST(EscPosExport, AFailedExportLeavesTheOldFileWhole) {
  testing::TempDir dir;
  const std::string path = dir.Path() / "recibo.escpos";
  std::ofstream(path) << "old";
  LaidReceipt receipt(ReceiptDefinition(""), 1, "x", "4006381333931");
  CairoDotRaster raster(receipt.metrics, receipt.totals, 203);
  // At 203 dpi this length is nearly 8 million rows, and at 4096 dots a row takes 512 bytes: about
  // 4 GB of raster.
  Page huge = receipt.pages[0];
  huge.LengthMM = 999999;  // far more raster than a stream holds
  EXPECT_THROW(ExportEscPos(PageList({huge}), ThermalHead{203, 4096, 0}, raster, path),
               KolvexError);
  EXPECT_EQ(ReadAll(path), "old");
  // The old file is the directory's only entry, so no partly written file was left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// A pseudo-terminal stands for a serial receipt printer (/dev/ttyUSB0).
class SerialPrinter {
 public:
  // On failure the name stays empty, which is what the test checks before going on.
  SerialPrinter() {
    char name[256];
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) name_ = name;
  }
  ~SerialPrinter() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }
  const std::string& Name() const { return name_; }
  int Slave() const { return slave_; }
  // What reached the printer, until it has been quiet for a while.
  std::string Received() {
    std::string bytes;
    char buffer[65536];
    for (;;) {
      // The 300 ms limit holds for the first byte as well as between bytes, so the sender has to
      // be under way when this is called. A timeout and a poll error both end the reading.
      pollfd waiting{master_, POLLIN, 0};
      if (::poll(&waiting, 1, 300) <= 0) break;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

 private:
  // The test reads the master as the printer would, and the export opens the slave by name.
  // Keeping a slave descriptor open matters: on Linux, reading the master fails once the last one
  // is closed, and the line settings could not be compared afterwards.
  int master_ = -1, slave_ = -1;
  std::string name_;
};

TEST(EscPosExport, ASerialPrinterGetsTheStreamUntouchedAndABusyOneNothing) {
  SerialPrinter printer;
  ASSERT_FALSE(printer.Name().empty());
  // A terminal's usual settings turn each 0x0A into 0x0D 0x0A.
  termios line{};
  ASSERT_EQ(::tcgetattr(printer.Slave(), &line), 0);
  // Without output processing switched on beforehand, an untouched stream would prove nothing.
  ASSERT_TRUE(line.c_oflag & OPOST);
  LaidReceipt receipt(ReceiptDefinition("TERMICA 203 576"), 30, "x", "4006381333931");
  const ThermalHead head = ThermalHeadOf(receipt.report);
  CairoDotRaster raster(receipt.metrics, receipt.totals, head.Dpi);
  bool cut = false;
  const std::string expected = EscPosStream(PageList(receipt.pages), head, raster, cut);

  // The export runs in its own thread because a pseudo-terminal buffers little: with nobody
  // reading the master, the write would stall. It also draws with its own raster.
  auto sent = std::async(std::launch::async, [&] {
    CairoDotRaster again(receipt.metrics, receipt.totals, head.Dpi);
    return ExportEscPos(PageList(receipt.pages), head, again, printer.Name());
  });
  // Reading comes before sent.get(), which would otherwise wait for an export that is waiting for
  // a reader.
  const std::string received = printer.Received();
  EXPECT_EQ(sent.get(), 1);
  EXPECT_EQ(received.size(), expected.size());
  // Compared as a bool so that a failure does not print the binary stream; the sizes above give
  // the first hint.
  EXPECT_TRUE(received == expected);
  ASSERT_EQ(::tcgetattr(printer.Slave(), &line), 0);
  EXPECT_TRUE(line.c_oflag & OPOST) << "the terminal's settings are put back";

  // Another program holds the line exclusively.
  ASSERT_EQ(::ioctl(printer.Slave(), TIOCEXCL), 0);
  // After TIOCEXCL, Linux refuses further opens of the terminal with EBUSY, except to a privileged
  // process; the descriptor the test already holds keeps working.
  try {
    ExportEscPos(PageList(receipt.pages), head, raster, printer.Name());
    ADD_FAILURE() << "a busy printer was written to";
  } catch (const KolvexError& e) {
    EXPECT_EQ(std::string(e.what()),
              "ERROR: El dispositivo " + printer.Name() + " esta ocupado por otro programa");
  }
  EXPECT_EQ(printer.Received(), "");
  ::ioctl(printer.Slave(), TIOCNXCL);

  try {
    ExportEscPos(PageList(receipt.pages), head, raster, "/dev/ttyUSB-kolvex-none");
    ADD_FAILURE() << "a missing printer";
  } catch (const KolvexError& e) {
    EXPECT_EQ(std::string(e.what()), "ERROR: No existe el dispositivo /dev/ttyUSB-kolvex-none");
  }
  // Opening the path as an ordinary output file would have created it.
  EXPECT_FALSE(fs::exists("/dev/ttyUSB-kolvex-none"));
}

// A printer that stops taking data partway through a document, as a FIFO
// nobody reads: it holds what its buffer holds and then nothing. The export
// gives up within the bound and says which pages went whole and which one
// it stopped in; what the device got is exactly the stream's start.
TEST(EscPosExport, APrinterThatStopsTakingDataIsToldByTheWholePagesItTook) {
  testing::TempDir dir;
  const std::string path = dir.Path() / "impresora";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Opened for both reading and writing, the FIFO has a reader from the start, so the export can
  // open it and gets no broken pipe. O_NONBLOCK keeps the read at the end from hanging if nothing
  // arrived.
  const int printer = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(printer, 0);
  // The kernel may grant more than was asked and returns the real size, so the checks below use
  // that value.
  const int capacity = ::fcntl(printer, F_SETPIPE_SZ, 65536);
  ASSERT_GT(capacity, 0);
  LaidReceipt receipt(ReceiptDefinition("TERMICA 203 576"), 2, "x", "4006381333931");
  const ThermalHead head = ThermalHeadOf(receipt.report);
  CairoDotRaster raster(receipt.metrics, receipt.totals, head.Dpi);
  const std::vector<Page> pages(8, receipt.pages[0]);
  bool cut = false;
  std::vector<std::size_t> ends;
  // `ends` receives, for each page, the offset in the stream just past its last byte.
  const std::string stream = EscPosStream(PageList(pages), head, raster, cut, &ends);
  ASSERT_EQ(ends.size(), pages.size());
  ASSERT_GT(stream.size(), static_cast<std::size_t>(capacity)) << "the pages must overflow it";
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  try {
    // The limit of 1000 ms is the "1 segundo" of the expected message.
    ExportEscPos(PageList(pages), head, raster, path, 1000);
    ADD_FAILURE() << "a printer that takes nothing was written to whole";
  } catch (const KolvexError& e) {
    error = e.what();
  }
  // Allows for drawing eight pages on top of the one-second wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  std::string got(static_cast<std::size_t>(capacity), '\0');
  const ssize_t n = ::read(printer, got.data(), got.size());
  ASSERT_GT(n, 0);
  got.resize(static_cast<std::size_t>(n));
  EXPECT_TRUE(got == stream.substr(0, got.size()));
  // Counts the pages whose end lies within what arrived. With ends near 22, 44 and 66 KB and a 64
  // KB pipe, that is two. The count stops inside `ends` because the stream is longer than the
  // pipe.
  std::size_t whole = 0;  // two of about 22 KB each
  while (ends[whole] <= got.size()) ++whole;
  std::string expected = "ERROR: El dispositivo " + path +
                         " no acepta datos: no tomo ningun byte en 1 segundo (impresora sin "
                         "papel, con la tapa abierta o apagada?); se enviaron enteras " +
                         std::to_string(whole) + " de 8 paginas";
  // The half-sent page is named only if bytes past the last whole page arrived; a stop exactly on
  // a page's end adds nothing.
  if (got.size() > (whole > 0 ? ends[whole - 1] : 0))
    expected += ", la pagina " + std::to_string(whole + 1) + " quedo a medias";
  EXPECT_EQ(error, expected);
  ::close(printer);
}

}  // namespace
}  // namespace kolvex
