// A host's standard error is the host's: the library's messages, with no
// handler set, neither kill a host whose standard error nobody reads nor land
// in a file the host opened after closing it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Starts a separate host program with the library's path and a scenario name, captures its
// standard output in a file under a per-test temporary folder, and judges it by wait status and
// text. Both tests expect exit 0 and the line "vivo"; the second also expects the host's own file
// to stay empty. The child inherits this process's environment, so the display variables are
// removed before the spawn.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct HostOutcome {
  // Stays -1 if the spawn fails; Linux's WIFEXITED is false for that value, so the tests fail
  // instead of taking it for exit 0.
  int status = -1;  // the wait status
  std::string out;
};

HostOutcome RunMessageHost(const std::vector<std::string>& args, const fs::path& out) {
  std::vector<std::string> all = {KOLVEX_MESSAGE_HOST, KOLVEX_LIBRARY};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers refer into the strings of `all`, which must stay unchanged until the spawn; the
  // null pointer ends the list.
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::unsetenv("DISPLAY");  // the message goes to standard error, not to a box
  ::unsetenv("WAYLAND_DISPLAY");
  pid_t pid = 0;
  HostOutcome outcome;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    ::waitpid(pid, &outcome.status, 0);
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  outcome.out = text.str();
  return outcome;
}

std::string Described(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit " + std::to_string(WEXITSTATUS(status));
}

class HostStandardError : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/kolvex-host-stderr-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(HostStandardError, AClosedPipeGetsNoMessageAndNoSignal) {
  const HostOutcome outcome = RunMessageHost({"closed-pipe"}, dir_ / "out.txt");
  EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
      << Described(outcome.status);
  EXPECT_EQ(outcome.out, "vivo\n");
}

TEST_F(HostStandardError, AFileOpenedOnDescriptorTwoAfterLoadingIsNotWrittenInto) {
  const fs::path file = dir_ / "facturas.txt";
  const HostOutcome outcome = RunMessageHost({"reopened", file.string()}, dir_ / "out.txt");
  EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
      << Described(outcome.status);
  EXPECT_EQ(outcome.out, "vivo\n");
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u) << "the host's file received the library's message";
}

}  // namespace
