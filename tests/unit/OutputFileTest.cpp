// The one way a file is written: what lands on disk for each kind of target,
// what a full disk says, and what a process killed while writing leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "base/KolvexError.h"
#include "base/OutputFile.h"

namespace kolvex {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing target fails the comparison
// with its expected text instead of throwing.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Goes around OutputFile, so a test's starting state does not depend on the code under test. The
// temporary stream closes at the end of the statement, so the bytes are in the file on return.
void Put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Sorted, since directory_iterator promises no order. Hidden names are listed too, which is how a
// leftover temporary shows up in the comparisons.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void Write(const std::string& path, const std::string& text) {
  OutputFile file(path);
  file.Append(text.data(), text.size());  // a failure is Commit's to tell
  file.Commit();
}

std::string ErrorOf(const std::string& path, const std::string& text) {
  try {
    Write(path, text);
  } catch (const KolvexError& e) {
    return e.what();
  }
  return "";
}

class OutputFileTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
};

TEST_F(OutputFileTest, ALinkIsWrittenThroughAndStaysALink) {
  Put(dir_ / "real.pdf", "old");
  fs::create_directory(dir_.Path() / "sub");
  // Relative and absolute links, and a link to a link.
  fs::create_symlink("../real.pdf", dir_.Path() / "sub" / "relative.pdf");
  fs::create_symlink(dir_ / "real.pdf", dir_.Path() / "absolute.pdf");
  // Resolved against the link's own folder, so this is two hops: chain.pdf to absolute.pdf to
  // real.pdf.
  fs::create_symlink("absolute.pdf", dir_.Path() / "chain.pdf");
  for (const char* link : {"sub/relative.pdf", "absolute.pdf", "chain.pdf"}) {
    // The link's own name is the text, so a pass that wrote nothing would leave earlier text in
    // real.pdf and fail.
    Write(dir_ / link, link);
    EXPECT_TRUE(fs::is_symlink(dir_.Path() / link)) << link;
    EXPECT_EQ(Contents(dir_ / "real.pdf"), link);
  }
  EXPECT_EQ(Names(dir_.Path()),
            (std::vector<std::string>{"absolute.pdf", "chain.pdf", "real.pdf", "sub"}));
}

TEST_F(OutputFileTest, TheOldFilesPermissionsAreKept) {
  // Modes 0600 and 0744: no single fixed mode for new files could satisfy both passes.
  for (fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read | fs::perms::owner_exec}) {
    Put(dir_ / "out.pdf", "old");
    fs::permissions(dir_ / "out.pdf", mode);
    Write(dir_ / "out.pdf", "new");
    EXPECT_EQ(fs::status(dir_ / "out.pdf").permissions(), mode);
    EXPECT_EQ(Contents(dir_ / "out.pdf"), "new");
  }
}

TEST_F(OutputFileTest, AReadOnlyFileIsRefusedByNameAndKept) {
  Put(dir_ / "out.pdf", "old");
  // Mode 0440. A rename asks permission of the folder and not of the file it replaces, so it would
  // not refuse this by itself.
  fs::permissions(dir_ / "out.pdf", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(ErrorOf(dir_ / "out.pdf", "new"), "ERROR: No se puede escribir el archivo " +
                                                  (dir_ / "out.pdf") + ": es de solo lectura");
  EXPECT_EQ(Contents(dir_ / "out.pdf"), "old");
  EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"out.pdf"});
}

TEST_F(OutputFileTest, EveryNameTheSystemAllowsCanBeWritten) {
  const long most = pathconf(dir_.Path().c_str(), _PC_NAME_MAX);
  // Above 20, the shortest length tried, most - 17, is at least 4, so the count of n's below
  // cannot wrap under zero: 21 gives 4 - 4 = 0. A pathconf result of -1 stops here too.
  ASSERT_GT(most, 20);
  for (long length : {most - 17, most - 1, most}) {
    const std::string name = std::string(static_cast<std::size_t>(length) - 4, 'n') + ".pdf";
    Write(dir_ / name, "new");
    EXPECT_EQ(Contents(dir_ / name), "new") << length;
    fs::remove(dir_ / name);
  }
  EXPECT_TRUE(fs::is_empty(dir_.Path()));
}

TEST_F(OutputFileTest, AFullDiskIsSaidSo) {
  const std::string disk = dir_ / "disk";
  fs::create_directory(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  Put(disk + "/out.pdf", "old");
  const std::string error = ErrorOf(disk + "/out.pdf", std::string(512 * 1024, 'x'));
  // Names and contents are read before the unmount, which takes the tmpfs and its files away.
  const std::vector<std::string> left = Names(disk);
  const std::string old = Contents(disk + "/out.pdf");
  umount(disk.c_str());
  EXPECT_EQ(error, "ERROR: No se puede escribir el archivo " + disk +
                       "/out.pdf: no queda espacio en el disco");
  EXPECT_EQ(old, "old");
  EXPECT_EQ(left, std::vector<std::string>{"out.pdf"});
}

TEST_F(OutputFileTest, ATemporaryAKilledWriterLeftGoesWithTheNextWrite) {
  // What a writer killed between naming its file and renaming it leaves.
  Put(dir_ / ".kolvex-0123456789ab.tmp", "half");
  // Same prefix and ending as the name above but without its twelve hexadecimal digits, so the
  // cleaning must spare it.
  Put(dir_ / ".kolvex-notours.tmp", "someone else's");
  Write(dir_ / "out.pdf", "new");
  EXPECT_EQ(Names(dir_.Path()), (std::vector<std::string>{".kolvex-notours.tmp", "out.pdf"}));
}

TEST_F(OutputFileTest, AFileBeingWrittenIsNotTakenForAStaleOne) {
  OutputFile first(dir_ / "first.pdf");
  ASSERT_TRUE(first.Append("first", 5));
  // A whole write in the same folder while first is still uncommitted: its cleaning must leave
  // first's data alone, or the Commit below could not deliver it.
  Write(dir_ / "second.pdf", "second");
  first.Commit();
  EXPECT_EQ(Contents(dir_ / "first.pdf"), "first");
  EXPECT_EQ(Names(dir_.Path()), (std::vector<std::string>{"first.pdf", "second.pdf"}));
}

// A child writes a large file again and again and is killed at random
// points: the target is always one write whole. A kill in the moment
// between the new file's naming and its rename leaves that name, hidden;
// the next write into the folder removes it.
TEST_F(OutputFileTest, AKilledWriterLeavesTheOldFileOrTheNewOneAndNothingElse) {
  const std::string path = dir_ / "big.pdf";
  const std::size_t size = 4 << 20;
  std::mt19937 random(12345);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    // Has to stop before the kill below: a failed fork gives -1, and kill with -1 signals every
    // process it is allowed to reach.
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string block(64 * 1024, '\0');
      // Endless, so the child does not return into gtest and runs until the SIGKILL. One letter
      // fills a whole file, 64 blocks of 64 KiB, so a mix of two writes would show as two letters.
      for (char fill = 'a';; fill = fill == 'z' ? 'a' : fill + 1) {
        block.assign(block.size(), fill);
        OutputFile file(path);
        for (std::size_t done = 0; done < size; done += block.size())
          file.Append(block.data(), block.size());
        file.Commit();
      }
    }
    usleep(std::uniform_int_distribution<unsigned>(1000, 60000)(random));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (const std::string& name : Names(dir_.Path())) {
      EXPECT_TRUE(name == "big.pdf" || name.rfind(".kolvex-", 0) == 0) << name;
    }
    // A whole write to another name sets off the cleaning without touching big.pdf; next.pdf is
    // then removed so that the listing below can be exact.
    Write(dir_ / "next.pdf", "next");
    fs::remove(dir_ / "next.pdf");
    if (!fs::exists(path)) continue;  // killed before its first file
    EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"big.pdf"});
    const std::string contents = Contents(path);
    ASSERT_EQ(contents.size(), size);
    EXPECT_EQ(std::count(contents.begin(), contents.end(), contents[0]), static_cast<long>(size));
  }
}

}  // namespace
}  // namespace kolvex
