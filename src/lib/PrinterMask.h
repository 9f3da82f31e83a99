#pragma once

namespace kolvex {

class TQRep;

// Looks the printer the definition named by a mask up among the installed
// printers: the first that matches becomes the report's printer, none the
// system's default. A report whose definition named none keeps its printer.
void ResuelvaImpresora(TQRep& report);

}  // namespace kolvex
