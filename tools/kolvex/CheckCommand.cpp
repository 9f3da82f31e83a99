/*
 * Has the library read one definition, prints the listing it returns and turns the outcome into an
 * exit status. The library's messages are muted first, then the listing is fetched with two calls,
 * the first for its length and the second for its text. A read error still lets the listing out
 * before the status becomes 1; a negative length ends the command with nothing to print.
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

std::vector<OptionSpec> CheckOptions() { return {{"--strict", "", 0}}; }

int Check(const Arguments& arguments) {
  if (arguments.Positional().size() != 1) throw UsageError("check lleva una definicion");
  const std::string& definition = arguments.Positional()[0];
  MuteLibraryMessages();  // the notes say it all
  const int32_t length = CheckReport(definition.c_str(), nullptr, 0);
  if (length < 0) return 1;
  // One char beyond the length leaves room for the terminating zero that fputs needs.
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  CheckReport(definition.c_str(), text.data(), static_cast<int32_t>(text.size()));
  const std::string failure = LibraryError();
  std::fputs(text.data(), stdout);
  // Empties stdout's buffer so that the listing is out before Say adds the reason for a failure.
  std::fflush(stdout);
  if (!failure.empty()) {
    Say(failure);
    return 1;
  }
  if (arguments.Has("--strict") && LastWarnings(nullptr, 0) > 0) {
    Say("--strict: las notas de arriba dicen lo que se leyo de otro modo que como esta escrito, "
        "estado de salida 1");
    return 1;
  }
  return 0;
}

const char* const kHelp =
    "uso: kolvex check DEF [--strict]\n"
    "Lee la definicion e imprime sus ajustes, bandas y campos, y cada palabra que\n"
    "el lector omitio o palabra de valor desconocida (MEDIDA MILIMETRO, TIPO QRX:\n"
    "se usa un valor por omision), cada numero con coma decimal, y cada campo fuera\n"
    "de su banda o del area imprimible y cada banda mas alta que la pagina (cuando\n"
    "PAPEL nombra la pagina), con linea y columna. Estado de salida 1 cuando la\n"
    "lectura termino con un error, o con --strict cuando hubo alguna de estas notas.\n";

}  // namespace

const Command kCheckCommand{"check",
                            "leer una definicion y decir lo que se leyo y lo que se omitio", kHelp,
                            CheckOptions, Check};

}  // namespace kolvex::tool
