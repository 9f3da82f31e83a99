/*
 * Runs a small receipt report through ExportReport into a temporary directory and checks the page
 * count it returns, the files it leaves and the errors it throws. The fixture builds the report
 * once per test, and its Export helper sets up the run again before each call, so one test can
 * export several times. PDF output is read back with pdfinfo and pdftotext, which must be
 * installed; the test of the formats looks only at the first four bytes of each file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LayoutFixture.h"
#include "PaintTestTools.h"
#include "PictureFixtures.h"
#include "engine/KolvexError.h"
#include "lib/Output.h"

namespace kolvex {
namespace {

using testing::RunCommand;

// A receipt: the shop's name on every page, a line per record, and the count
// of lines at the end, known only once the run is over.
class PaintExportReportTest : public ::testing::Test {
 protected:
  PaintExportReportTest() {
    TQRBand& header = receipt_.Band(rbPageHeader, "CABECERA", 10);
    receipt_.Text(header, "Tienda Kolvex");
    TQRBand& detail = receipt_.Band(rbDetail, "DETALLE", 10);
    receipt_.Text(detail, "");
    TQRBand& summary = receipt_.Band(rbSummary, "RESUMEN", 10);
    receipt_.SysData(summary, qrsDetailCount, "Lineas: ");
    receipt_.Records(receipt_.report.IndiceBanda("DETALLE"), 25, "Articulo ");
  }

  int Export(const std::string& name, const std::string& format) {
    TQRep& report = receipt_.report;
    report.InstaleEventos();
    report.NuevoRegistro();
    report.DetalleActual = report.SigBandaDetalle(-1);
    return ExportReport(report, dir_ / name, format);
  }

  // The buffer starts as zeros and all four bytes are returned, so a missing or shorter file gives
  // a string that matches no expected magic.
  std::string Magic(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    char bytes[4] = {};
    in.read(bytes, 4);
    return std::string(bytes, 4);
  }

  testing::LaidReport receipt_{80, 100};
  testing::TempDir dir_;
};

TEST_F(PaintExportReportTest, APdfOfTheWholeDocument) {
  int pages = Export("ticket.pdf", "");
  ASSERT_GT(pages, 1);
  // The / that joins the path binds tighter than +, so the path is built before the command is put
  // in front of it.
  std::string info = RunCommand("pdfinfo " + dir_ / "ticket.pdf");
  EXPECT_EQ(testing::NumbersIn(testing::LineStartingWith(info, "Pages:")),
            std::vector<double>{static_cast<double>(pages)});
  std::vector<double> size = testing::NumbersIn(testing::LineStartingWith(info, "Page size:"));
  ASSERT_EQ(size.size(), 2u) << info;
  EXPECT_NEAR(size[0], 80 * 72 / 25.4, 0.01);
  EXPECT_NEAR(size[1], 100 * 72 / 25.4, 0.01);
  std::string text = RunCommand("pdftotext -layout " + dir_ / "ticket.pdf" + " -");
  // The newline after Articulo 1 keeps Articulo 10 to 19 from satisfying the search.
  for (const char* expected : {"Tienda Kolvex", "Articulo 1\n", "Articulo 25", "Lineas: 25"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  int shops = 0;
  for (std::size_t at = text.find("Tienda"); at != std::string::npos;
       at = text.find("Tienda", at + 1))
    ++shops;
  EXPECT_EQ(shops, pages);
}

TEST_F(PaintExportReportTest, TheFormatComesFromTheArgumentOrTheExtension) {
  struct FormatCase {
    const char* Path;
    const char* Format;
    const char* Magic;
  };
  // An extension counts in either case, and the argument wins over it: e.pdf with PNG gives a PNG.
  const FormatCase cases[] = {
      {"a.pdf", "", "%PDF"},    {"b.PDF", "", "%PDF"},       {"c.png", "", "\x89PNG"},
      {"d.out", "pdf", "%PDF"}, {"e.pdf", "PNG", "\x89PNG"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_GT(Export(c.Path, c.Format), 1);
    EXPECT_EQ(Magic(c.Path), c.Magic);
  }
}

TEST_F(PaintExportReportTest, AnUnknownFormatIsAnErrorAndWritesNothing) {
  // In c.v1/b the dot belongs to the directory, so the file has no extension.
  const std::pair<const char*, const char*> cases[] = {
      {"a.doc", "ERROR: Formato de exportacion desconocido: doc"},
      {"b", "ERROR: Falta el formato de exportacion"},
      {"c.v1/b", "ERROR: Falta el formato de exportacion"},
  };
  for (auto [path, error] : cases) {
    try {
      Export(path, "");
      ADD_FAILURE() << path;
    } catch (const KolvexError& e) {
      EXPECT_NE(std::string(e.what()).find(error), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
}

}  // namespace
}  // namespace kolvex
