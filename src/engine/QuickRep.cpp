/*
 * Puts off asking for paper and printer until a caller needs them. The constructor gives the page
 * a fallback and a source; reads consult the source, and a change to the page ends that. Printer
 * settings that follow the current printer ask TQRPrinter on each call instead of keeping a copy.
 */
#include "engine/QuickRep.h"

#include <algorithm>
#include <utility>

#include "engine/QRPrinter.h"

namespace kolvex {

void TQRPage::SetPaperSize(TQRPaperSize size) {
  if (auto dims = DimensionsOf(size)) {
    pending_ = nullptr;  // nothing of the pending paper is left
    paper_ = {size, dims->WidthMM, dims->LengthMM};
    return;
  }
  // This size brings no dimensions, so the pending paper is fixed first to supply the width and
  // length that stay.
  Settle();
  paper_.Size = size;
}

void TQRPage::SetPendingPaper(const PaperChoice& fallback,
                              std::function<std::optional<PaperChoice>()> source) {
  paper_ = fallback;
  pending_ = std::move(source);
}

PaperChoice TQRPage::Paper() const {
  // Nothing is stored here, so the source is asked on every read until Settle; an empty answer
  // means the fallback.
  if (pending_)
    if (std::optional<PaperChoice> paper = pending_()) return *paper;
  return paper_;
}

void TQRPage::Settle() {
  if (!pending_) return;
  // Paper() still needs pending_, so it is cleared only afterwards.
  paper_ = Paper();
  pending_ = nullptr;
}

int TQRPrinterSettings::PrinterIndex() const {
  if (!followsCurrent_) return index_;
  TQRPrinter& printer = TQRPrinter::Instance();
  return printer.HasPrinters() ? printer.CurrentIndex() : -1;
}

PrinterChoice TQRPrinterSettings::Choice() const {
  return followsCurrent_ ? TQRPrinter::Instance().CurrentChoice() : choice_;
}

TQuickRep::TQuickRep(const ReportDefaults& defaults, TComponent* owner)
    : TComponent(owner), Units(defaults.Units) {
  PaperChoice fallback;
  fallback.Size = defaults.PaperSize;
  if (auto dims = DimensionsOf(defaults.PaperSize)) {
    fallback.WidthMM = dims->WidthMM;
    fallback.LengthMM = dims->LengthMM;
  } else if (defaults.PaperSize == TQRPaperSize::Custom) {
    fallback.WidthMM = defaults.WidthMM;
    fallback.LengthMM = defaults.LengthMM;
  }
  Page.SetPendingPaper(fallback, defaults.SystemPaper);
}

int TQuickRep::BandIndex(const TQRBand* band) const {
  auto it = std::find(bands_.begin(), bands_.end(), band);
  return it == bands_.end() ? -1 : static_cast<int>(it - bands_.begin());
}

}  // namespace kolvex
