// kolvex: a command-line host for the library, built on the public header only.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "Commands.h"
#include "LibraryMessages.h"
#include "ToolError.h"

namespace {

using kolvex::tool::Command;

// Both the lookup in main and the list in Usage walk this table, so a command missing here can be
// neither run nor listed; the order here is the order printed.
const Command* const kCommands[] = {&kolvex::tool::kRenderCommand,  &kolvex::tool::kPrintCommand,
                                    &kolvex::tool::kPreviewCommand, &kolvex::tool::kPrintersCommand,
                                    &kolvex::tool::kCheckCommand,   &kolvex::tool::kDrawerCommand};

int Usage(FILE* out) {
  std::fputs("uso: kolvex ORDEN [ARGUMENTOS]\n", out);
  for (const Command* command : kCommands)
    std::fprintf(out, "  %-9s %s\n", command->name, command->summary);
  std::fputs("'kolvex ORDEN --help' muestra las opciones de una orden.\n", out);
  // The stream decides the exit status: help that was asked for goes to stdout and gives 0, a bad
  // command line goes to stderr and gives 2.
  return out == stdout ? 0 : 2;
}

std::string FirstLine(const char* text) {
  const char* end = std::strchr(text, '\n');
  return end ? std::string(text, end) : std::string(text);
}

// Turns every std::exception into a message and an exit status. The derived types must be caught
// before std::exception, or a UsageError would exit with 1 instead of 2.
int Run(const Command& command, int argc, char** argv) {
  using kolvex::tool::Say;
  try {
    // Parsed inside the try so that a UsageError thrown here also ends in status 2.
    const kolvex::tool::Arguments arguments(argc, argv, command.options());
    if (arguments.Help()) {
      std::fputs(command.help, stdout);
      return 0;
    }
    return command.run(arguments);
  } catch (const kolvex::tool::UsageError& e) {
    Say(e.what());
    std::fprintf(stderr, "%s\n'kolvex %s --help' dice mas.\n", FirstLine(command.help).c_str(),
                 command.name);
    return 2;
  } catch (const kolvex::tool::ToolError& e) {
    Say(e.what());
  } catch (const std::bad_alloc&) {
    Say("memoria agotada");
  } catch (const std::exception& e) {
    Say(e.what());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(stderr);
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") return Usage(stdout);
  // Skips the program and command names: with argc 5, Run gets the last 3 arguments.
  for (const Command* command : kCommands)
    if (name == command->name) return Run(*command, argc - 2, argv + 2);
  kolvex::tool::Say("orden desconocida '" + name + "'");
  return Usage(stderr);
}
