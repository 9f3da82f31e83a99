/*
 * Lists the installed printers on standard output with the default one starred, and tells an empty
 * list from a failed query. Names are collected by index until the library has no more, and the
 * position in that list is what DefaultPrinter's result is compared with.
 */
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
    // Only a negative length ends the list. A length of zero still adds an entry, which keeps
    // positions in step with the library's indexes.
    if (length < 0) break;
    std::vector<char> name(static_cast<std::size_t>(length) + 1);
    PrinterName(i, name.data(), static_cast<int32_t>(name.size()));
    names.emplace_back(name.data());
  }
  return names;
}

int Printers(const Arguments& arguments) {
  if (!arguments.Positional().empty())
    throw UsageError("printers no lleva argumentos, no " + arguments.Positional()[0]);
  RouteLibraryMessages(false);
  const std::vector<std::string> names = InstalledPrinters();
  // When this matches no position in the list, no line gets the star.
  const int32_t chosen = DefaultPrinter();
  for (std::size_t i = 0; i < names.size(); ++i)
    std::printf("%s %s\n", static_cast<int32_t>(i) == chosen ? "*" : " ", names[i].c_str());
  if (names.empty()) {
    // The list is empty also when the print server could not be asked.
    if (const std::string failure = LibraryError(); !failure.empty()) {
      Say("no se conocen las impresoras: " + failure);
      return 1;
    }
    // Having no printers is not a failure: the notice goes to standard error, standard output
    // stays empty and the status is 0.
    Say("no hay ninguna impresora instalada");
  }
  return 0;
}

const char* const kHelp =
    "uso: kolvex printers\n"
    "Lista las impresoras instaladas, una por linea, en el orden en que se prueban\n"
    "las mascaras de impresora; '*' marca la que se usa cuando no se elige ninguna\n"
    "(la predeterminada del sistema).\n"
    "Estado de salida: 0 listadas (puede no haber ninguna), 1 no se puede llegar al\n"
    "servidor de impresion o a la cola de impresion.\n";

}  // namespace

const Command kPrintersCommand{"printers", "listar las impresoras instaladas y la predeterminada",
                               kHelp, NoOptions, Printers};

}  // namespace kolvex::tool
