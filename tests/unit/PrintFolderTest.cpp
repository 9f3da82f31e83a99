// A print job's folder: gone when the job ends, and the folder of a job whose
// process was killed goes with the next job.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/posix/PrintFolder.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;

class PrintFolderTest : public ::testing::Test {
 protected:
  PrintFolderTest() {
    const char* old = getenv("TMPDIR");
    if (old) previous_ = old;
    hadPrevious_ = old != nullptr;
    setenv("TMPDIR", dir_.Path().c_str(), 1);
  }
  ~PrintFolderTest() override {
    if (hadPrevious_) {
      setenv("TMPDIR", previous_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::TempDir dir_;
  std::string previous_;
  bool hadPrevious_ = false;
};

TEST_F(PrintFolderTest, AKilledJobsFolderGoesWithTheNextJobAndALiveOneStays) {
  // A child makes a job's folder and its document, and is killed.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrintFolder folder;
    std::ofstream(folder.File("document.pdf")) << "%PDF";
    kill(getpid(), SIGKILL);
  }
  waitpid(child, nullptr, 0);
  ASSERT_EQ(Names().size(), 1u);
  const std::string killed = Names()[0];
  // Not ours, though it looks alike.
  fs::create_directory(dir_.Path() / "kolvex-print-job-abcdef");
  {
    PrintFolder live;
    PrintFolder next;
    EXPECT_TRUE(fs::exists(live.Path()));
    EXPECT_TRUE(fs::exists(next.Path()));
    EXPECT_FALSE(fs::exists(dir_.Path() / killed));
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"kolvex-print-job-abcdef"});
}

}  // namespace
}  // namespace kolvex
