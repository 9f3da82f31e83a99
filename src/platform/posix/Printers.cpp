#include "platform/Printers.h"

namespace kolvex {

PrinterList ListSystemPrinters() { return {}; }  // stub: CUPS comes next

}  // namespace kolvex
