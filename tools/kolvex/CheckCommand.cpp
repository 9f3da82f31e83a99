#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "LibraryMessages.h"
#include "ToolError.h"
#include "kolvex.h"

namespace kolvex::tool {
namespace {

std::vector<OptionSpec> CheckOptions() { return {{"--strict", "", 0}}; }

int Check(const Arguments& arguments) {
  if (arguments.Positional().size() != 1) throw UsageError("check takes one definition");
  const std::string& definition = arguments.Positional()[0];
  MuteLibraryMessages();  // the notes say it all
  const int32_t length = CheckReport(definition.c_str(), nullptr, 0);
  if (length < 0) return 1;
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  CheckReport(definition.c_str(), text.data(), static_cast<int32_t>(text.size()));
  const std::string failure = LibraryError();
  std::fputs(text.data(), stdout);
  std::fflush(stdout);
  if (!failure.empty()) {
    Say(failure);
    return 1;
  }
  if (arguments.Has("--strict") && LastWarnings(nullptr, 0) > 0) {
    Say("--strict: the notes above tell of what is read otherwise than written, exit status 1");
    return 1;
  }
  return 0;
}

const char* const kHelp =
    "usage: kolvex check DEF [--strict]\n"
    "Reads the definition and prints its settings, bands and fields, and every\n"
    "token the reader skipped or value word that names nothing (MEDIDA MILIMETRO,\n"
    "TIPO QRX: a default is used), with line and column. Exit 1 when reading\n"
    "ended with an error, or with --strict when a token was skipped, a name was\n"
    "in use or a word named nothing.\n";

}  // namespace

const Command kCheckCommand{"check", "read a definition and report what was read and skipped",
                            kHelp, CheckOptions, Check};

}  // namespace kolvex::tool
