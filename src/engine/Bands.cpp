/*
 * Links bands to their report and to each other, refusing a master or parent whose own chain leads
 * back to the band being set.
 */
#include "engine/Bands.h"

#include "engine/QuickRep.h"

namespace kolvex {

TQRBand::TQRBand(TComponent* owner, TQRBandType type) : TComponent(owner), type_(type) {
  if (auto* report = dynamic_cast<TQuickRep*>(owner)) report->AttachBand(this);
}

// The cast is unchecked: call this only on a band whose owner is a report.
TQuickRep& TQRBand::Report() const { return *static_cast<TQuickRep*>(Owner()); }

TQRSubDetail::TQRSubDetail(TComponent* owner) : TQRBand(owner, rbSubDetail), master_(owner) {}

void TQRSubDetail::SetMaster(TComponent* master) {
  // A master that is this band or runs under it would close a loop.
  for (TComponent* m = master; m != nullptr;) {
    if (m == this) return;
    // Only sub-details have a master to follow, so the report or a plain band ends the walk.
    auto* sub = dynamic_cast<TQRSubDetail*>(m);
    if (!sub) break;
    m = sub->Master();
  }
  master_ = master;
}

void TQRSubDetail::SetHeaderBand(TQRBand* band) {
  if (band == this) return;
  header_ = band;
  // The previous header, if any, keeps its group header type.
  if (band) band->SetBandType(rbGroupHeader);
}

void TQRSubDetail::SetFooterBand(TQRBand* band) {
  if (band == this) return;
  footer_ = band;
  if (band) band->SetBandType(rbGroupFooter);
}

void TQRChildBand::SetParentBand(TQRBand* band) {
  for (TQRBand* b = band; b != nullptr;) {
    if (b == this) return;
    auto* child = dynamic_cast<TQRChildBand*>(b);
    if (!child) break;
    b = child->ParentBand();
  }
  parent_ = band;
}

}  // namespace kolvex
