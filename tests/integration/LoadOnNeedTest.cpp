// What a host that only saves PDFs brings into its process: the libraries
// and the font configuration that the call needs, and nothing else. Read from
// the process's own memory map, in a process of its own that loads the
// library from scratch, as a point of sale does.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LibraryLoader.h"

namespace kolvex_host {
namespace {

namespace fs = std::filesystem;

// The lines of this process's memory map that name a file containing one of the texts.
std::vector<std::string> MappedFiles(const std::vector<std::string>& texts) {
  std::ifstream maps("/proc/self/maps");
  std::vector<std::string> found;
  for (std::string line; std::getline(maps, line);)
    for (const std::string& text : texts)
      if (line.find(text) != std::string::npos) {
        const std::string file =
            line.substr(line.find('/') == std::string::npos ? 0 : line.find('/'));
        if (found.empty() || found.back() != file) found.push_back(file);  // one per mapping
        break;
      }
  return found;
}

// Print servers, windows, pictures and metafiles: none is for a PDF.
const std::vector<std::string> kNotForAPdf = {"libcups.so",    "libgtk-3.so",  "libgdk-3.so",
                                              "libgdk_pixbuf", "libwmf",       "libemf2svg",
                                              "librsvg",       "libxlsxwriter"};
// Drawing and text shaping, cairo and pango with what they bring: opened with
// the first page drawn (PNG, the screen, printing). A PDF, with text or
// without, needs none of them.
const std::vector<std::string> kDrawingLibraries = {
    "libcairo.so",       "libpango-1.0.so", "libpangocairo", "libpangoft2", "libglib-2.0.so",
    "libgobject-2.0.so", "libharfbuzz",     "libpixman",     "libX11"};
// What fontconfig and FreeType map once fonts are configured: the cache of
// the font folders, the face files.
const std::vector<std::string> kFontsStarted = {"fontconfig/", ".cache-", ".ttf",
                                                ".otf",        ".ttc",    ".pfb"};

// Threads besides this process's one: the font set-up of pango starts one,
// which maps the font caches only when it is done.
std::vector<std::string> OtherThreads() {
  std::vector<std::string> found;
  const std::string self = std::to_string(::getpid());
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    found.push_back("thread " + name);
  }
  return found;
}

std::string Listed(const char* what, const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += std::string(what) + ": " + line + "; ";
  return out;
}

bool IsPng(const fs::path& file) {
  char signature[8] = {};
  std::ifstream(file, std::ios::binary).read(signature, sizeof signature);
  return std::string(signature, sizeof signature) == "\x89PNG\r\n\x1a\n";
}

// The failures, or empty.
std::string ExportWithoutAndWithText() {
  ::setenv("CUPS_SERVER", "127.0.0.1:1", 1);  // nothing listens: asking would show
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  char pattern[] = "/tmp/kolvex-load-on-need-XXXXXX";
  if (!::mkdtemp(pattern)) return "mkdtemp failed";
  const fs::path dir = pattern;
  std::ofstream(dir / "lines.def") << R"(MEDIDA MILIMETROS
PAPEL A4
BANDA RAYAS DETALLE ALTO 10
  CAMPO RAYA FIGURA TIPO RECTANGULO MARGEN 0 0 ANCHO 80 ALTO 5
)";
  std::ofstream(dir / "text.def") << R"(MEDIDA MILIMETROS
PAPEL A4
FUENTE Arial 9 NEGRO
BANDA LINEA DETALLE ALTO 5
  CAMPO DESCRIPCION MARGEN 0 0 ANCHO 90 ALTO 5
)";
  std::string failure;
  Kolvex lib(KOLVEX_LIBRARY);
  lib.SetCodePage(65001);
  failure += Listed("loaded with the library", MappedFiles(kNotForAPdf));

  lib.InitReport((dir / "lines.def").c_str(), "");
  lib.AgrItem(lib.FindBand("RAYAS"), 0, "");
  failure += Listed("after InitReport", MappedFiles(kNotForAPdf));
  if (lib.ExportRep((dir / "lines.pdf").c_str(), "pdf") != 1)
    failure += "the listing without text: " + lib.Error() + "; ";
  failure += Listed("no text, yet fonts configured", MappedFiles(kFontsStarted));
  failure += Listed("no text, yet started", OtherThreads());
  failure += Listed("after a PDF without text", MappedFiles(kNotForAPdf));
  failure += Listed("after a PDF without text", MappedFiles(kDrawingLibraries));

  lib.InitReport((dir / "text.def").c_str(), "");
  lib.AgrItem(lib.FindBand("LINEA"), 0, "Articulo de prueba");
  if (lib.ExportRep((dir / "text.pdf").c_str(), "pdf") != 1)
    failure += "the listing with text: " + lib.Error() + "; ";
  // The probe itself: text does configure the fonts, and it shows.
  if (MappedFiles(kFontsStarted).empty()) failure += "text measured, yet no font file mapped; ";
  failure += Listed("after a PDF with text", MappedFiles(kNotForAPdf));
  failure += Listed("after a PDF with text", MappedFiles(kDrawingLibraries));

  // The same process draws a picture afterwards: what was left out is opened now.
  if (lib.ExportRep((dir / "text.png").c_str(), "png") != 1)
    failure += "the PNG after the PDFs: " + lib.Error() + "; ";
  if (!IsPng(dir / "text.png")) failure += "the PNG after the PDFs is no PNG; ";
  if (MappedFiles({"libcairo.so"}).empty()) failure += "a PNG drawn, yet no cairo mapped; ";
  fs::remove_all(dir);
  return failure;
}

TEST(LoadOnNeed, APdfExportLoadsNoPrintServerNorDrawingAndStartsFontsOnlyForText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a process that has loaded nothing yet
  EXPECT_EXIT(
      {
        const std::string failure = ExportWithoutAndWithText();
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::fflush(stderr);
        std::_Exit(failure.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The functions the library forwards to cairo, pango, GLib and CUPS are its
// own: a host's calls, and those of its own copy of cairo, never bind to them.
TEST(LoadOnNeed, TheLibraryShowsNoneOfTheFunctionsItForwards) {
  void* library = ::dlopen(KOLVEX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  for (const char* name :
       {"cairo_create", "cairo_surface_destroy", "pango_layout_new", "pango_cairo_show_layout",
        "pango_fc_font_get_pattern", "g_free", "g_object_unref", "cupsGetDests2"})
    EXPECT_EQ(::dlsym(library, name), nullptr) << name;
  EXPECT_NE(::dlsym(library, "ExportRep"), nullptr);
  ::dlclose(library);
}

}  // namespace
}  // namespace kolvex_host
