// Each hostile file of tests/fixtures/hostile through the library as a host
// loads it (dlopen, the public header): a picture renders or gives its clear
// error; a definition is described one entry per line and feeds the field
// named. Every case leaves the host's process alive, its locale as it was,
// its standard error silent, and its fonts working.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LoadedLibraryFixture.h"
#include "StandardErrorCapture.h"

namespace {

namespace fs = std::filesystem;
using kolvex_host::Kolvex;

const fs::path kHostile = fs::path(KOLVEX_SOURCE_DIR) / "tests/fixtures/hostile";

std::string Output(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::array<char, 4096> buffer;
  while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

enum class Outcome { Renders, Refused, Described };

struct HostileCase {
  const char* File;
  Outcome Expected;
  // Refused: the reason in the message. Described: a line of CheckReport's description.
  const char* Text = "";
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.File; }

const HostileCase kCases[] = {
    {"emf-glyph-index-text.emf", Outcome::Renders},
    {"emf-huge-font-height.emf", Outcome::Refused,
     "La imagen EMF no es valida: una letra de 117440496 de alto"},
    {"emf-comment-longer-than-record.emf", Outcome::Refused,
     "La imagen EMF no es valida: un comentario ocupa 268 bytes y su registro tiene 92"},
    {"wmf-huge-max-record.wmf", Outcome::Refused,
     "La imagen WMF no es valida: anuncia un registro de 3871604826 bytes en un archivo de 24"},
    {"bmp-huge-palette.bmp", Outcome::Refused,
     "La imagen BMP no es valida: su paleta dice 4294967295 colores y 8 bits por pixel permiten "
     "256"},
    // Found by the fuzz targets (tests/fuzz/regressions).
    {"ico-inner-bitmap-huge-palette.ico", Outcome::Refused,
     "La imagen ICO no es valida: su paleta dice 268435472 colores y 4 bits por pixel permiten 16"},
    {"emf-description-past-its-record.emf", Outcome::Refused,
     "La imagen EMF no es valida: la descripcion ocupa 240 bytes y su registro tiene 88"},
    {"emf-mono-brush-shorter-than-its-bitmap-fields.emf", Outcome::Refused,
     "La imagen EMF no es valida: el registro 93 es demasiado corto (byte 112)"},
    {"wmf-with-bitmap.wmf", Outcome::Renders},
    {"wmf-accented-text.wmf", Outcome::Renders},
    {"def-line-break-in-quoted-text.def", Outcome::Described,
     "  [0] C  titulo, alto 10.58 mm, fuente \"\\n\" 8 pt #000000"},
    {"def-text-that-looks-like-a-field.def", Outcome::Described,
     "      [0] A  texto \"x\\n      [9] C  texto\", izquierda, en 0,0 tamano 50x5 mm"},
};

class HostileInput
    : public kolvex_host::LoadedLibraryFixture<::testing::TestWithParam<HostileCase>> {
 protected:
  static void SetUpTestSuite() {
    // A host with a locale of its own, which no picture may change.
    setlocale(LC_ALL, "C.UTF-8");
    LoadLibrary("kolvex-hostile-");
  }
  static std::string Messages() {
    std::string all;
    for (const auto& m : messages) all += m + "\n";
    return all;
  }
};

// A report with a text (the host's fonts still work) and a picture of the file.
std::string PictureReport() {
  return "REPORTE 'Logo' UNIDADES MM PAPEL 80 100\n"
         "BANDA CAB TITULO ALTO 45\n"
         "  CAMPO T VALOR 'Texto de control' ANCHO 60 ALTO 6\n"
         "  CAMPO LOGO IMAGEN AUTOAJUSTE MARGEN 0 8 ANCHO 60 ALTO 30\n";
}

TEST_P(HostileInput, GivesItsOutcomeAndTheHostGoesOn) {
  const HostileCase& c = GetParam();
  const std::string file = (kHostile / c.File).string();
  ASSERT_TRUE(fs::exists(file)) << file;
  const std::string localeBefore = setlocale(LC_ALL, nullptr);
  const std::string pdf = (dir / (std::string(c.File) + ".pdf")).string();
  StandardErrorCapture standardError(dir / "stderr.txt");

  int32_t pages = -1;
  if (c.Expected == Outcome::Described) {
    std::vector<char> text(1 << 16);
    const int32_t length = lib->CheckReport(file.c_str(), text.data(), text.size());
    ASSERT_GT(length, 0) << lib->Error();
    const std::string description(text.data(), length);
    EXPECT_NE(description.find(std::string("\n") + c.Text + "\n"), std::string::npos)
        << description;
    // Every line is an entry of its own: headings, settings, bands, fields, notes.
    std::size_t start = 0;
    for (std::size_t end; (end = description.find('\n', start)) != std::string::npos;
         start = end + 1) {
      const std::string line = description.substr(start, end - start);
      const bool known = line.rfind("Reporte \"", 0) == 0 || line == "Bandas:" ||
                         line == "Notas:" || line.rfind("  unidad ", 0) == 0 ||
                         line.rfind("  fuente ", 0) == 0 || line.rfind("  impresora ", 0) == 0 ||
                         line.rfind("  [", 0) == 0 || line.rfind("      [", 0) == 0 ||
                         (line.size() > 2 && line[0] == ' ' && line[2] >= '0' && line[2] <= '9');
      EXPECT_TRUE(known) << "line: " << line;
    }
    lib->InitReport(file.c_str(), nullptr);
    const int32_t band = lib->FindBand("CAB");
    if (band >= 0) {
      // The third field of its band, whatever the first one's text says.
      EXPECT_EQ(lib->FindItem(band, "C"), 2);
      lib->AgrItem(band, lib->FindItem(band, "B"), "VALOR PARA B");
      lib->AgrItem(band, lib->FindItem(band, "C"), "VALOR PARA C");
    }
    pages = lib->ExportRep(pdf.c_str(), "pdf");
    EXPECT_GE(pages, 1) << lib->Error();
    if (band >= 0) {
      // B's value above C's, each on its own line.
      const std::string shown = Output("pdftotext -layout '" + pdf + "' -");
      const std::size_t b = shown.find("VALOR PARA B"), c = shown.find("VALOR PARA C");
      ASSERT_NE(b, std::string::npos) << shown;
      ASSERT_NE(c, std::string::npos) << shown;
      ASSERT_LT(b, c) << shown;
      EXPECT_NE(shown.substr(b, c - b).find('\n'), std::string::npos) << shown;
    }
  } else {
    lib->InitReport(Write("logo.def", PictureReport()).c_str(), nullptr);
    const int32_t band = lib->FindBand("CAB");
    lib->AgrItem(band, lib->FindItem(band, "LOGO"), file.c_str());
    pages = lib->ExportRep(pdf.c_str(), "pdf");
    const std::string images = Output("pdfimages -list '" + pdf + "' 2>/dev/null");
    if (c.Expected == Outcome::Renders) {
      EXPECT_EQ(pages, 1) << lib->Error();
      EXPECT_EQ(Messages(), "");
      EXPECT_NE(images.find("image"), std::string::npos) << images;
    } else {
      const std::string expected = "ERROR: Imagen danada: " + file + " (" + c.Text;
      EXPECT_NE(Messages().find(expected), std::string::npos) << Messages();
      EXPECT_EQ(images.find(" image "), std::string::npos) << images;
    }
    if (pages > 0) {
      const std::string shown = Output("pdftotext '" + pdf + "' -");
      EXPECT_NE(shown.find("Texto de control"), std::string::npos) << shown;
    }
  }
  EXPECT_EQ(standardError.Text(), "");
  EXPECT_EQ(setlocale(LC_ALL, nullptr), localeBefore);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileInput, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.File; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

}  // namespace
