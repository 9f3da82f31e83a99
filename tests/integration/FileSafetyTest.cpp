// Exports through the C interface killed at random points, and targets that
// are not plain files: the folder holds the old document or the new one,
// whole, and nothing a user must clean.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "LoadedLibraryFixture.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool WholePdf(const std::string& bytes) {
  return bytes.rfind("%PDF-", 0) == 0 &&
         bytes.find("%%EOF", bytes.size() - 16) != std::string::npos;
}

bool WholePng(const std::string& bytes) {
  static const std::string kEnd("IEND\xae\x42\x60\x82", 8);
  return bytes.rfind("\x89PNG", 0) == 0 && bytes.size() > kEnd.size() &&
         bytes.compare(bytes.size() - kEnd.size(), kEnd.size(), kEnd) == 0;
}

class FileSafety : public kolvex_host::LoadedLibraryFixture<::testing::Test> {
 protected:
  static void SetUpTestSuite() { LoadLibrary("kolvex-files-"); }

  // A document of `records` lines, ready to export.
  void Load(int records) {
    lib->InitReport(Write("lines.def", "BANDA D DETALLE CAMPO TEXTO").c_str(), "");
    for (int i = 0; i < records; ++i) lib->AgrItem(0, 0, ("Linea " + std::to_string(i)).c_str());
  }

  // A child exports again and again and is killed at a random point; then
  // `check` judges the folder.
  template <class Check>
  void KillWhileExporting(const fs::path& folder, const std::string& format, int records,
                          Check check) {
    std::mt19937 random(2027);
    for (int round = 0; round < 10; ++round) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        Load(records);
        for (;;) lib->ExportRep((folder / ("doc." + format)).c_str(), format.c_str());
      }
      usleep(std::uniform_int_distribution<unsigned>(20000, 400000)(random));
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      check(round);
    }
  }
};

TEST_F(FileSafety, AKilledPdfExportLeavesTheOldFileOrTheNewOneWhole) {
  const fs::path folder = dir / "pdf";
  fs::create_directories(folder);
  KillWhileExporting(folder, "pdf", 4000, [&](int round) {
    // A kill between the file's naming and its rename may leave one hidden
    // name; the next export into the folder removes it.
    for (const std::string& name : Names(folder))
      EXPECT_TRUE(name == "doc.pdf" || name.rfind(".kolvex-", 0) == 0) << name;
    if (fs::exists(folder / "doc.pdf")) {
      EXPECT_TRUE(WholePdf(Bytes(folder / "doc.pdf"))) << round;
    }
  });
  Load(1);
  ASSERT_EQ(lib->ExportRep((folder / "doc.pdf").c_str(), "pdf"), 1) << lib->Error();
  EXPECT_EQ(Names(folder), std::vector<std::string>{"doc.pdf"});
}

TEST_F(FileSafety, AKilledPngSetExportLeavesWholePagesAndTheNextOneTheSetAlone) {
  const fs::path folder = dir / "png";
  fs::create_directories(folder);
  KillWhileExporting(folder, "png", 600, [&](int) {
    for (const std::string& name : Names(folder)) {
      if (name.rfind(".kolvex-", 0) == 0) continue;
      EXPECT_EQ(name.rfind("doc", 0), 0u) << name;
      EXPECT_TRUE(WholePng(Bytes(folder / name))) << name;
    }
  });
  // A shorter document over the set: its pages and nothing else.
  Load(1);
  ASSERT_EQ(lib->ExportRep((folder / "doc.png").c_str(), "png"), 1) << lib->Error();
  EXPECT_EQ(Names(folder), std::vector<std::string>{"doc.png"});
}

TEST_F(FileSafety, TargetsThatAreNotPlainFiles) {
  const fs::path folder = dir / "targets";
  fs::create_directories(folder);
  Load(3);
  // A link: the file it names gets the document, the link stays.
  std::ofstream(folder / "real.pdf") << "old";
  fs::create_symlink("real.pdf", folder / "link.pdf");
  EXPECT_EQ(lib->ExportRep((folder / "link.pdf").c_str(), "pdf"), 1) << lib->Error();
  EXPECT_TRUE(fs::is_symlink(folder / "link.pdf"));
  EXPECT_TRUE(WholePdf(Bytes(folder / "real.pdf")));
  // Read-only: refused by name, kept.
  std::ofstream(folder / "locked.pdf") << "old";
  fs::permissions(folder / "locked.pdf", fs::perms::owner_read);
  EXPECT_EQ(lib->ExportRep((folder / "locked.pdf").c_str(), "pdf"), -1);
  EXPECT_EQ(lib->Error(), "ERROR: No se puede escribir el archivo " +
                              (folder / "locked.pdf").string() + ": es de solo lectura");
  EXPECT_EQ(Bytes(folder / "locked.pdf"), "old");
  // A name of the longest length the system allows.
  const std::string longest(static_cast<std::size_t>(pathconf(folder.c_str(), _PC_NAME_MAX)) - 4,
                            'n');
  EXPECT_EQ(lib->ExportRep((folder / (longest + ".pdf")).c_str(), "pdf"), 1) << lib->Error();
  EXPECT_EQ(Names(folder),
            (std::vector<std::string>{"link.pdf", "locked.pdf", longest + ".pdf", "real.pdf"}));
}

// A 1x1 white 24-bit BMP.
std::string TinyBmp() {
  std::string bmp("BM", 2);
  const auto put = [&bmp](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.push_back(static_cast<char>(value >> (8 * i)));
  };
  put(58, 4), put(0, 4), put(54, 4);                        // file header
  put(40, 4), put(1, 4), put(1, 4), put(1, 2), put(24, 2);  // info header
  put(0, 4), put(4, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  put(0xFFFFFF, 4);  // the pixel, padded
  return bmp;
}

// Names given in Windows-1252 are the same names on disk as UTF-8: the
// definition, the export, a picture and the drawer's device.
TEST_F(FileSafety, FileNamesInTheHostsCodePageAreTheSystemsNames) {
  const fs::path folder = dir / "names";
  fs::create_directories(folder);
  const std::string host = folder.string() + "/";  // ASCII, the same in both
  std::ofstream(folder /
                "se\xc3\xb1"
                "al.def")
      << "BANDA D DETALLE CAMPO LOGO IMAGEN";
  std::ofstream(folder / "log\xc3\xb3.bmp", std::ios::binary) << TinyBmp();
  std::ofstream(folder / "caj\xc3\xb3n") << "0123";
  const int previous = lib->SetCodePage(1252);
  lib->InitReport((host + "se\xf1"
                          "al.def")
                      .c_str(),
                  "");
  EXPECT_EQ(lib->Error(), "");
  EXPECT_EQ(lib->FindBand("D"), 0);
  lib->AgrItem(0, 0, (host + "log\xf3.bmp").c_str());
  EXPECT_EQ(lib->ExportRep((host + "factura-\xf1.pdf").c_str(), "pdf"), 1) << lib->Error();
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_TRUE(WholePdf(Bytes(folder / "factura-\xc3\xb1.pdf")));
  EXPECT_EQ(lib->AbrirCaja((host + "caj\xf3n").c_str(), "AB", 2), 1);
  EXPECT_EQ(Bytes(folder / "caj\xc3\xb3n"), "AB23");
  // A byte that names no character of the code page names no file.
  EXPECT_EQ(lib->ExportRep((host + "mal\x81.pdf").c_str(), "pdf"), -1);
  EXPECT_EQ(lib->Error(), "ERROR: Nombre de archivo no valido: " + host + "mal\x81.pdf");
  lib->SetCodePage(previous);
  EXPECT_EQ(Names(folder),
            (std::vector<std::string>{"caj\xc3\xb3n", "factura-\xc3\xb1.pdf", "log\xc3\xb3.bmp",
                                      "se\xc3\xb1"
                                      "al.def"}));
}

}  // namespace
