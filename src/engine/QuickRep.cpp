#include "engine/QuickRep.h"

#include <algorithm>

#include "platform/SystemSettings.h"

namespace kolvex {

void TQRPage::SetPaperSize(TQRPaperSize size) {
  paperSize_ = size;
  if (auto dims = DimensionsOf(size)) {
    width_ = dims->WidthMM;
    length_ = dims->LengthMM;
  }
}

TQuickRep::TQuickRep(TComponent* owner) : TComponent(owner) {
  const bool us = UsesUSMeasurement();
  Units = us ? TQRUnit::Inches : TQRUnit::MM;
  if (auto paper = DefaultPrinterPaper()) {
    if (paper->Size == TQRPaperSize::Custom) {
      Page.SetPaperSize(TQRPaperSize::Custom);
      Page.SetWidth(paper->WidthMM);
      Page.SetLength(paper->LengthMM);
    } else {
      Page.SetPaperSize(paper->Size);
    }
  } else {
    Page.SetPaperSize(us ? TQRPaperSize::Letter : TQRPaperSize::A4);
  }
}

int TQuickRep::BandIndex(const TQRBand* band) const {
  auto it = std::find(bands_.begin(), bands_.end(), band);
  return it == bands_.end() ? -1 : static_cast<int>(it - bands_.begin());
}

}  // namespace kolvex
