/*
 * Turns the report's printer mask, when it has one, into a printer index.
 */
#include "lib/PrinterMask.h"

#include "engine/Masks.h"
#include "model/RepDef.h"

namespace kolvex {

void ResuelvaImpresora(TQRep& report) {
  if (const auto& mask = report.PrinterSettings.PrinterMask)
    report.PrinterSettings.PrinterIndex = IndiceImpresora(*mask);
}

}  // namespace kolvex
