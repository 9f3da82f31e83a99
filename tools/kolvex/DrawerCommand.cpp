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
  if (words.size() != 2) throw UsageError("drawer takes a device and the bytes to send");
  const auto bytes = DecodeHexBytes(words[1]);
  if (!bytes) throw UsageError("'" + words[1] + "' is not bytes in hex (pairs of 0-9 A-F)");
  RouteLibraryMessages(false);
  if (AbrirCaja(words[0].c_str(), bytes->data(), static_cast<int32_t>(bytes->size())) == -1)
    throw ToolError("cannot open " + words[0]);
  return 0;
}

const char* const kHelp =
    "usage: kolvex drawer DEVICE HEXBYTES\n"
    "Sends the bytes to the device (a printer port such as /dev/usb/lp0 or COM1,\n"
    "or a file), as the pulse that opens a cash drawer. The usual ESC/POS pulse on\n"
    "pin 2 is 1B70001950.\n"
    "Exit status: 0 sent, 1 the device could not be opened, 2 bad usage.\n";

}  // namespace

const Command kDrawerCommand{"drawer", "send a cash-drawer pulse to a device", kHelp, NoOptions,
                             Drawer};

}  // namespace kolvex::tool
