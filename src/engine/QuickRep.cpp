#include "engine/QuickRep.h"

#include <algorithm>

namespace kolvex {

void TQRPage::SetPaperSize(TQRPaperSize size) {
  paperSize_ = size;
  if (auto dims = DimensionsOf(size)) {
    width_ = dims->WidthMM;
    length_ = dims->LengthMM;
  }
}

TQuickRep::TQuickRep(const ReportDefaults& defaults, TComponent* owner)
    : TComponent(owner), Units(defaults.Units) {
  Page.SetPaperSize(defaults.PaperSize);
  if (defaults.PaperSize == TQRPaperSize::Custom) {
    Page.SetWidth(defaults.WidthMM);
    Page.SetLength(defaults.LengthMM);
  }
}

int TQuickRep::BandIndex(const TQRBand* band) const {
  auto it = std::find(bands_.begin(), bands_.end(), band);
  return it == bands_.end() ? -1 : static_cast<int>(it - bands_.begin());
}

}  // namespace kolvex
