// The system's scratch file on Linux: unnamed in $TMPDIR, and a clear error
// when the folder is missing or the disk refuses a write.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/KolvexError.h"
#include "platform/ScratchFile.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;

// $TMPDIR set to a folder of the test's own for its life.
class ScratchFileTest : public ::testing::Test {
 protected:
  ScratchFileTest() {
    std::string pattern = (fs::temp_directory_path() / "kolvex-scratch-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    const char* old = getenv("TMPDIR");
    if (old) previous = old;
    hadPrevious = old != nullptr;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScratchFileTest() override {
    if (hadPrevious) {
      setenv("TMPDIR", previous.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    fs::remove_all(folder);
  }

  std::string folder, previous;
  bool hadPrevious = false;
};

TEST_F(ScratchFileTest, BytesComeBackFromAFileThatHasNoName) {
  std::unique_ptr<ScratchFile> file = OpenScratchFile();
  std::vector<uint8_t> bytes(200'000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  file->WriteAt(0, std::span(bytes).first(1000));
  file->WriteAt(1000, std::span(bytes).subspan(1000));
  file->WriteAt(500, std::span(bytes).subspan(500, 10));  // again, the same bytes
  EXPECT_TRUE(fs::is_empty(folder));

  std::vector<uint8_t> back(150'000);
  file->ReadAt(50'000, back);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes.begin() + 50'000));
  EXPECT_THROW(file->ReadAt(150'000, back), KolvexError);  // past the end
}

TEST_F(ScratchFileTest, AMissingFolderIsNamed) {
  setenv("TMPDIR", (folder + "/missing").c_str(), 1);
  try {
    OpenScratchFile();
    FAIL() << "a scratch file in a missing folder";
  } catch (const KolvexError& error) {
    EXPECT_NE(std::string(error.what()).find(folder + "/missing"), std::string::npos)
        << error.what();
  }
}

TEST_F(ScratchFileTest, AWriteTheDiskRefusesIsAnErrorNamingTheFolder) {
  std::unique_ptr<ScratchFile> file = OpenScratchFile();
  // A file size limit refuses writes as a full disk does.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  const sighandler_t oldSignal = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string message;
  try {
    file->WriteAt(0, std::vector<uint8_t>(256 * 1024, 1));
  } catch (const KolvexError& error) {
    message = error.what();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSignal);
  EXPECT_NE(message.find("No se puede escribir el archivo temporal de las paginas en " + folder),
            std::string::npos)
      << message;
}

}  // namespace
}  // namespace kolvex
