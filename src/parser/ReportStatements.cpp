/*
 * Dispatches on the keyword that is the current token and stores what its reader returns in the
 * report, until the input ends. Control passes back and forth through the shared ReaderState: a
 * statement's reader starts on its keyword and stops at the first token it did not use, which the
 * loop then tests as the next keyword. Statements may come in any order, and a repeated one such
 * as TITULO replaces the earlier value.
 */
#include "parser/ReportStatements.h"

#include <array>

#include "model/RepDef.h"
#include "parser/BandStatements.h"
#include "parser/ValueReaders.h"

namespace kolvex {

// The mask is copied before the second SigToken, which moves the reader on to another token.
std::string LeaImpresora(ReaderState& state) {
  std::string mask = state.SigToken();
  state.SigToken();
  return mask;
}

// TERMICA [DPI [DOTS]] sends prints as ESC/POS; TERMICA NO never does.
// The values are checked where the stream is made, with the reason.
ThermalPrinter LeaTermica(ReaderState& state) {
  // Kept now because the notes are recorded after the values are consumed, when the current
  // position is already past the keyword.
  const int line = state.Line(), column = state.Column();
  ThermalPrinter printer;
  state.SigToken();
  if (state.Is("NO")) {
    printer.Use = ThermalUse::Never;
    state.SigToken();
    state.Note(ReadNote::Extension, "TERMICA NO: siempre PDF a las impresoras", line, column);
    return printer;
  }
  printer.Use = ThermalUse::Always;
  // DOTS is looked for only after a DPI, so a single number is always the DPI: TERMICA 203 576
  // sets Dpi 203 and Dots 576, TERMICA 203 leaves Dots at its default. A number such as 20.5
  // passes EsNumero but makes ConviertaEntero throw.
  if (EsNumero(state)) {
    printer.Dpi = ConviertaEntero(state);
    state.SigToken();
    if (EsNumero(state)) {
      printer.Dots = ConviertaEntero(state);
      state.SigToken();
    }
  }
  state.Note(ReadNote::Extension,
             "TERMICA " + std::to_string(printer.Dpi) + " " + std::to_string(printer.Dots) +
                 ": impresora termica ESC/POS",
             line, column);
  return printer;
}

void LeaReporte(TQRep& report, ReaderState& state) {
  while (!state.AtEnd()) {
    if (state.Is("TITULO")) {
      report.ReportTitle = LeaTexto(state);
    } else if (state.Is("COLUMNAS")) {
      report.Page.SetColumns(LeaEntero(state, 1));
    } else if (state.Is("IMPRESORA")) {
      report.PrinterSettings.PrinterMask = LeaImpresora(state);
    } else if (state.Is("MEDIDA")) {
      report.Units = LeaMedida(state);
    } else if (state.Is("PAPEL")) {
      const Papel paper = LeaPapel(state);
      report.Page.SetPaperSize(paper.Size);
      // Width and length are present only when PAPEL was followed by numbers, and then the size
      // set above is Custom. The flag given to ToMM is false for horizontal measures and true for
      // vertical ones.
      if (paper.Width) report.Page.SetWidth(report.ToMM(*paper.Width, false));
      if (paper.Length) report.Page.SetLength(report.ToMM(*paper.Length, true));
      // A length written as 0 differs from one left out: PAPEL 80 0 is noted, PAPEL 80 is not.
      if (paper.Length && *paper.Length == 0 && paper.Width && *paper.Width > 0)
        state.Note(ReadNote::Extension, "PAPEL de largo 0: pagina continua");
    } else if (state.Is("TERMICA")) {
      report.Thermal = LeaTermica(state);
    } else if (state.Is("FUENTE")) {
      report.Font = LeaFuente(state);
    } else if (state.Is("MARGEN")) {
      std::array<double, 4> slots{};
      const int filled = LeaMargenes(state, slots);
      double* margins[] = {&report.Page.LeftMargin, &report.Page.TopMargin,
                           &report.Page.RightMargin, &report.Page.BottomMargin};
      // Slots run left, top, right, bottom, so the odd ones are vertical. MARGEN 1 2 sets left
      // from 1 and top from 2, and the right and bottom margins keep their values.
      for (int i = 0; i < filled; ++i) *margins[i] = report.ToMM(slots[i], i % 2 == 1);
    } else if (state.Is("BANDA")) {
      LeaBanda(report, state);
    } else {
      // Moves past the unmatched token; without this the loop would test the same one for ever.
      state.Skip();
    }
  }
}

}  // namespace kolvex
