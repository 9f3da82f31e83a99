#pragma once
// Runs the kolvex command, the example hosts and the PDF tools as a user
// would, in a temporary directory of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kolvex::tool::testing {

namespace fs = std::filesystem;

inline std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Outcome {
  int status = -1;  // the exit status; -1 when it did not exit
  std::string out, err;
};

// A command line run by the shell in a directory, with standard input empty.
inline Outcome RunShell(const std::string& commandLine, const fs::path& directory) {
  const fs::path out = directory / ".stdout", err = directory / ".stderr";
  const std::string command = "cd " + Quoted(directory.string()) + " && " + commandLine + " >" +
                              Quoted(out.string()) + " 2>" + Quoted(err.string()) + " </dev/null";
  const int raw = std::system(command.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.out = ReadFile(out);
  outcome.err = ReadFile(err);
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

inline Outcome RunTool(const std::vector<std::string>& arguments, const fs::path& directory) {
  std::string command = Quoted(KOLVEX_TOOL);
  for (const std::string& a : arguments) command += " " + Quoted(a);
  return RunShell(command, directory);
}

inline std::string Example(const std::string& name) {
  return std::string(KOLVEX_SOURCE_DIR) + "/examples/" + name;
}

// What a command prints on standard output; empty when it cannot run.
inline std::string Capture(const std::string& command) {
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return output;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
    output.append(buffer.data(), n);
  return output;
}

inline std::string PdfText(const fs::path& pdf) {
  return Capture("pdftotext -layout " + Quoted(pdf.string()) + " - 2>/dev/null");
}

inline int PdfPages(const fs::path& pdf) {
  std::istringstream info(Capture("pdfinfo " + Quoted(pdf.string()) + " 2>/dev/null"));
  for (std::string line; std::getline(info, line);)
    if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
  return -1;
}

// The files a directory holds, by name; the fixture's own inputs included.
inline std::vector<std::string> Listing(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A temporary directory for one test, and no printer or screen for the
// commands it runs (CUPS is pointed at a port where nothing listens).
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("CUPS_SERVER", "127.0.0.1:1", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '-';
    dir_ = fs::temp_directory_path() / ("kolvex-tool-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path Put(const std::string& name, const std::string& text) const {
    WriteFile(dir_ / name, text);
    return dir_ / name;
  }
  Outcome Tool(const std::vector<std::string>& arguments) const { return RunTool(arguments, dir_); }

  fs::path dir_;
};

}  // namespace kolvex::tool::testing
