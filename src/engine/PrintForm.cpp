/*
 * Picks ESC/POS or a drawing from the report's thermal setting, the printer's driver and how the
 * printer was chosen; the page width counts only under Auto.
 */
#include "engine/PrintForm.h"

#include "engine/Warnings.h"

namespace kolvex {

PrintForm ChoosePrintForm(ThermalUse thermal, const PrinterChoice& choice,
                          const PrinterReached& printer, double pageWidthMM) {
  switch (thermal) {
    case ThermalUse::Never:
      return PrintForm::Drawing;
    case ThermalUse::Auto:
      // A page only rounding keeps above a roll's width is still a receipt.
      return !printer.HasDriver && pageWidthMM <= kWidestReceiptMM + 1e-6 ? PrintForm::EscPos
                                                                          : PrintForm::Drawing;
    case ThermalUse::Always:
      break;
  }
  // Only Always gets here. Without a driver even an unmatched mask gets the stream; with one,
  // Default and Unmatched fall through to a warning and the drawing.
  if (!printer.HasDriver || choice.Named()) return PrintForm::EscPos;
  if (choice.Way == PrinterChoice::How::Unmatched)
    AddWarning("TERMICA: ninguna impresora responde a la mascara \"" + choice.Mask +
               "\"; la predeterminada, " + printer.Name +
               ", tiene controlador y no recibe ESC/POS");
  else
    AddWarning("TERMICA sin impresora nombrada (IMPRESORA o SetPrinter): la predeterminada, " +
               printer.Name + ", tiene controlador y no recibe ESC/POS");
  return PrintForm::Drawing;
}

}  // namespace kolvex
