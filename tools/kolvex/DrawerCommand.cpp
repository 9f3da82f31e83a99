/*
 * Sends bytes given in hexadecimal to a device through the library's AbrirCaja, as the tool's
 * drawer command. Both words are checked and the bytes decoded before the library is called, so
 * bad usage throws UsageError with nothing sent.
 */
#include "Commands.h"
#include "HexBytes.h"
#include "LibraryMessages.h"
#include "ToolError.h"
#include "kolvex.h"

namespace kolvex::tool {
namespace {

std::vector<OptionSpec> NoOptions() { return {}; }

int Drawer(const Arguments& arguments) {
  const auto& words = arguments.Positional();
  if (words.size() != 2) throw UsageError("drawer lleva un dispositivo y los bytes a enviar");
  const auto bytes = DecodeHexBytes(words[1]);
  if (!bytes) throw UsageError("'" + words[1] + "' no son bytes en hexadecimal (pares de 0-9 A-F)");
  RouteLibraryMessages(false);
  // The size goes along with the pointer because the bytes may include zeros: 1B70001950 decodes
  // to five bytes, the third of them 00. Only -1 counts as failure.
  if (AbrirCaja(words[0].c_str(), bytes->data(), static_cast<int32_t>(bytes->size())) == -1)
    throw ToolError("no se puede abrir " + words[0]);
  return 0;
}

const char* const kHelp =
    "uso: kolvex drawer DISPOSITIVO BYTESHEX\n"
    "Envia los bytes al dispositivo (un puerto de impresora como /dev/usb/lp0 o\n"
    "COM1, o un archivo), como el pulso que abre un cajon de dinero. El pulso\n"
    "ESC/POS habitual en el pin 2 es 1B70001950.\n"
    "Estado de salida: 0 enviado, 1 no se pudo abrir el dispositivo, 2 mal uso.\n";

}  // namespace

const Command kDrawerCommand{"drawer", "enviar a un dispositivo el pulso que abre el cajon", kHelp,
                             NoOptions, Drawer};

}  // namespace kolvex::tool
