// kolvex: a command-line host for the library, built on the public header only.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kolvex.h"

namespace {

void KOLVEX_API Quiet(const char*) {}

int Usage(FILE* out) {
  std::fputs(
      "usage: kolvex COMMAND [ARGS]\n"
      "  check DEF     read a definition and report what was read and skipped\n"
      "Run 'kolvex COMMAND --help' for a command's options.\n",
      out);
  return out == stdout ? 0 : 2;
}

int Check(int argc, char** argv) {
  if (argc != 1 || std::strcmp(argv[0], "--help") == 0) {
    std::fputs(
        "usage: kolvex check DEF\n"
        "Reads the definition and prints its settings, bands and fields, and every\n"
        "token the reader skipped, with line and column. Exit 1 when reading ended\n"
        "with an error.\n",
        argc == 1 ? stdout : stderr);
    return argc == 1 ? 0 : 2;
  }
  SetMessageHandler(Quiet);  // the notes say it all
  int32_t length = CheckReport(argv[0], nullptr, 0);
  if (length < 0) return 1;
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  CheckReport(argv[0], text.data(), static_cast<int32_t>(text.size()));
  std::fputs(text.data(), stdout);
  char error[1024];
  if (LastError(error, sizeof error) > 0) {
    std::fprintf(stderr, "kolvex: %s\n", error);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(stderr);
  const std::string command = argv[1];
  if (command == "--help" || command == "help") return Usage(stdout);
  if (command == "check") return Check(argc - 2, argv + 2);
  std::fprintf(stderr, "kolvex: unknown command '%s'\n", command.c_str());
  return Usage(stderr);
}
