// What a file may hold, one rule for every format: a page of no length or of
// a size no format holds is refused before anything is written, whatever the
// format; through the public header, with no printer and no screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "LoadedLibraryFixture.h"

namespace {

namespace fs = std::filesystem;

class OutputLimits
    : public kolvex_host::LoadedLibraryFixture<::testing::TestWithParam<const char*>> {
 protected:
  static void SetUpTestSuite() { LoadLibrary("kolvex-limits-"); }
};

struct BadPage {
  const char* name;
  const char* definition;
  double width, length;  // SetPage's, when width > 0
};

const BadPage kBadPages[] = {
    // A roll with nothing on it and no margins: 0 mm long.
    {"empty-roll",
     "MEDIDA MILIMETROS\nPAPEL 80 0\nMARGEN 0 0 0 0\nBANDA B DETALLE ALTO 4 CAMPO A\n", 0, 0},
    {"huge-sheet", "MEDIDA MILIMETROS\nPAPEL 80 100\nBANDA B DETALLE ALTO 4 CAMPO A\n",
     std::ldexp(1.0, 31), 100},
};

TEST_P(OutputLimits, APageNoFormatHoldsIsRefusedByEveryFormat) {
  const std::string format = GetParam();
  for (const BadPage& bad : kBadPages) {
    SCOPED_TRACE(bad.name);
    lib->InitReport(Write(std::string(bad.name) + ".def", bad.definition).c_str(), nullptr);
    if (bad.width > 0) lib->SetPage(bad.width, bad.length);
    const fs::path out = dir / (std::string(bad.name) + "." + format);
    EXPECT_EQ(lib->ExportRep(out.c_str(), format.c_str()), -1);
    EXPECT_EQ(lib->Error().rfind("ERROR: Tamano de pagina no valido (", 0), 0u) << lib->Error();
    EXPECT_FALSE(fs::exists(out));
  }
}

// A target no file can be made at is named before the run: a roll of a
// kilometre is not laid out and drawn first.
TEST_P(OutputLimits, ATargetThatCannotBeWrittenIsRefusedBeforeTheRun) {
  const std::string format = GetParam();
  lib->InitReport(Write("km.def",
                        "MEDIDA MILIMETROS\nPAPEL 80 1000000\n"
                        "BANDA B DETALLE ALTO 4 CAMPO A\n")
                      .c_str(),
                  nullptr);
  lib->AgrItem(0, 0, "uno");
  const std::string file = Write("a-file", "not a folder");
  const std::string missing = (dir / "no-such-folder").string();
  struct Target {
    std::string path, reason;
  };
  const Target targets[] = {
      {dir.string(), "es una carpeta"},
      {missing + "/out." + format, "no existe la carpeta " + missing},
      {file + "/out." + format, file + " no es una carpeta"},
      // Not even root makes a file there.
      {"/proc/out." + format, "la carpeta /proc no admite archivos nuevos"},
  };
  for (const Target& target : targets) {
    SCOPED_TRACE(target.path);
    EXPECT_EQ(lib->ExportRep(target.path.c_str(), format.c_str()), -1);
    EXPECT_EQ(lib->Error(), "ERROR: No se puede escribir " + target.path + ": " + target.reason);
  }
  for (const fs::directory_entry& left : fs::directory_iterator(dir))
    EXPECT_EQ(left.path().extension() == ".def" || left.path() == file, true) << left.path();
}

struct TooManyPixels {
  const char* paper;
  const char* format;
  const char* pixels;
};

// A PNG page of more than 2^31 pixels is refused, a sheet before the run and a
// roll once laid out, before a pixel is drawn.
class PngPageLimit : public kolvex_host::LoadedLibraryFixture<::testing::Test> {
 protected:
  static void SetUpTestSuite() { LoadLibrary("kolvex-pnglimit-"); }
};

TEST_F(PngPageLimit, APageOfMorePixelsThanAPngTakesIsRefusedBeforeItIsDrawn) {
  const TooManyPixels cases[] = {
      {"PAPEL 80 1000000", "png:203", "640 x 7992126"},  // a sheet of a kilometre
      {"PAPEL A4", "png:4800", "39686 x 56126"},         // wider than 32767
      {"PAPEL 210 297", "png:4000", "33071 x 46772"},
      {"PAPEL 200 6000", "png:1200", "9449 x 283465"},
  };
  for (const TooManyPixels& c : cases) {
    SCOPED_TRACE(c.paper);
    lib->InitReport(Write("big.def", std::string("MEDIDA MILIMETROS\n") + c.paper +
                                         "\nBANDA B DETALLE ALTO 4 CAMPO A\n")
                        .c_str(),
                    nullptr);
    lib->AgrItem(0, 0, "uno");
    const fs::path out = dir / "big.png";
    EXPECT_EQ(lib->ExportRep(out.c_str(), c.format), -1);
    EXPECT_EQ(
        lib->Error().rfind(std::string("ERROR: La pagina es demasiado grande para un PNG de ") +
                               (c.format + 4) + " ppp: " + c.pixels + " pixeles",
                           0),
        0u)
        << lib->Error();
    EXPECT_FALSE(fs::exists(out));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, OutputLimits,
                         ::testing::Values("pdf", "png", "html", "xlsx", "kvx", "escpos"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
