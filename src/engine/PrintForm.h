#pragma once
#include <cstdint>
#include <string>

#include "engine/PrinterChoice.h"
#include "engine/ThermalPrinter.h"

namespace kolvex {

// What a printer is sent: the drawing its driver takes (PDF to CUPS, GDI on
// Windows), or a receipt printer's ESC/POS stream.
enum class PrintForm : uint8_t { Drawing, EscPos };

// The widest receipt roll (4 3/8 in): a wider page on a printer without a
// driver is an office printer's, behind a raw queue.
constexpr double kWidestReceiptMM = 112;

// The printer a job reaches, as its spooler names it.
struct PrinterReached {
  std::string Name;
  bool HasDriver = true;
};

// ESC/POS goes to a printer without a driver when TERMICA asks for it (the
// report's Thermal is Always) or, left to Auto, for a page a receipt roll
// holds; to a printer with a driver only under TERMICA and when the report's
// printer was named. A printer with a driver that TERMICA's stream does not
// go to, because it only stands in as the default, gets the drawing and a
// warning that names the printer asked for and the one used.
PrintForm ChoosePrintForm(ThermalUse thermal, const PrinterChoice& choice,
                          const PrinterReached& printer, double pageWidthMM);

}  // namespace kolvex
