#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "LibraryMessages.h"
#include "ToolError.h"
#include "kolvex.h"

namespace kolvex::tool {
namespace {

std::vector<OptionSpec> NoOptions() { return {}; }

std::vector<std::string> InstalledPrinters() {
  std::vector<std::string> names;
  for (int32_t i = 0;; ++i) {
    const int32_t length = PrinterName(i, nullptr, 0);
    if (length < 0) break;
    std::vector<char> name(static_cast<std::size_t>(length) + 1);
    PrinterName(i, name.data(), static_cast<int32_t>(name.size()));
    names.emplace_back(name.data());
  }
  return names;
}

int Printers(const Arguments& arguments) {
  if (!arguments.Positional().empty())
    throw UsageError("printers takes no arguments, not " + arguments.Positional()[0]);
  RouteLibraryMessages(false);
  const std::vector<std::string> names = InstalledPrinters();
  const int32_t chosen = DefaultPrinter();
  for (std::size_t i = 0; i < names.size(); ++i)
    std::printf("%s %s\n", static_cast<int32_t>(i) == chosen ? "*" : " ", names[i].c_str());
  if (names.empty()) {
    // The list is empty also when the print server could not be asked.
    if (const std::string failure = LibraryError(); !failure.empty()) {
      Say("the printers are not known: " + failure);
      return 1;
    }
    Say("no printer is installed");
  }
  return 0;
}

const char* const kHelp =
    "usage: kolvex printers\n"
    "Lists the installed printers, one a line, in the order printer masks are\n"
    "tried; '*' marks the one used when none is chosen (the system's default).\n"
    "Exit status: 0 listed (none may be installed), 1 the print server or spooler\n"
    "cannot be reached.\n";

}  // namespace

const Command kPrintersCommand{"printers", "list the installed printers and the default", kHelp,
                               NoOptions, Printers};

}  // namespace kolvex::tool
