/*
 * Drives one printing of a report. The Run constructor sorts the report's bands into lists by
 * parent and master, then Execute fires the report's events and sends the bands to the sink in
 * print order. Print and RunSubDetail call each other, so nested bands come out depth first. The
 * lists are built once, so a band added during the run has no index and Print would throw for it.
 */
#include "engine/ReportRun.h"

#include <unordered_map>
#include <vector>

#include "engine/Bands.h"
#include "engine/QuickRep.h"

namespace kolvex {

// Parents are compared by pointer, so grandchildren are not included.
std::vector<TQRChildBand*> ChildrenOf(const TQuickRep& report, const TQRBand* parent) {
  std::vector<TQRChildBand*> children;
  for (TQRBand* band : report.Bands())
    if (band->BandType() == rbChild) {
      auto* child = static_cast<TQRChildBand*>(band);
      if (child->ParentBand() == parent) children.push_back(child);
    }
  return children;
}

namespace {

// Bands found here are printed by RunSubDetail; PrintFreeGroupBands leaves them out so that they
// do not print twice.
bool IsGroupBandOfSubDetail(const TQuickRep& report, const TQRBand* band) {
  for (TQRBand* b : report.Bands())
    if (b->BandType() == rbSubDetail) {
      auto* sub = static_cast<TQRSubDetail*>(b);
      if (sub->HeaderBand() == band || sub->FooterBand() == band) return true;
    }
  return false;
}

class Run {
 public:
  Run(TQuickRep& report, BandSink& sink) : report_(report), sink_(sink) {
    const auto& bands = report.Bands();
    // All indexes are set before the lists are filled, because a child or sub-detail may stand
    // before its parent or master in band order.
    for (std::size_t i = 0; i < bands.size(); ++i) index_[bands[i]] = i;
    children_.resize(bands.size());
    subDetails_.resize(bands.size());
    for (TQRBand* band : bands) {
      if (band->BandType() == rbChild) {
        if (TQRBand* parent = static_cast<TQRChildBand*>(band)->ParentBand())
          children_[Index(parent)].push_back(band);
      } else if (band->BandType() == rbSubDetail) {
        auto* sub = static_cast<TQRSubDetail*>(band);
        // A sub-detail whose master is neither this report nor a band enters no list and so does
        // not run.
        if (sub->Master() == &report)
          reportSubDetails_.push_back(sub);
        else if (auto* master = dynamic_cast<TQRBand*>(sub->Master()))
          subDetails_[Index(master)].push_back(sub);
      }
    }
    // Only the first detail band in band order drives the loop.
    detail_ = nullptr;
    for (TQRBand* band : bands)
      if (band->BandType() == rbDetail) {
        detail_ = band;
        break;
      }
  }

  void Execute() {
    bool print = true;
    if (report_.BeforePrint) report_.BeforePrint(report_, print);
    // Refusing here leaves the sink untouched: no StartRun, no EndRun, and no AfterPrint either.
    if (!print) return;
    sink_.StartRun(report_);
    PrintKind(rbTitle);
    PrintFreeGroupBands(rbGroupHeader);
    while (true) {
      // Reset on each pass, so a missing handler, or one that leaves it alone, ends the loop. A
      // handler that answers true twice and then false prints the detail with DetailNo 1 and 2.
      bool more = false;
      if (report_.OnNeedData) report_.OnNeedData(report_, more);
      if (!more || !detail_) break;
      ++state_.DetailNo;
      Print(*detail_);
      for (TQRSubDetail* sub : reportSubDetails_) RunSubDetail(*sub);
    }
    PrintFreeGroupBands(rbGroupFooter);
    PrintKind(rbSummary);
    if (report_.AfterPrint) report_.AfterPrint(report_);
    sink_.EndRun();
  }

 private:
  std::size_t Index(const TQRBand* band) const { return index_.at(band); }

  // A band, then its child bands, then the sub-details it is master of.
  void Print(TQRBand& band) {
    sink_.PrintBand(band, state_);
    const std::size_t i = Index(&band);
    for (TQRBand* child : children_[i]) Print(*child);
    for (TQRSubDetail* sub : subDetails_[i]) RunSubDetail(*sub);
  }

  void RunSubDetail(TQRSubDetail& sub) {
    bool any = false;
    while (true) {
      bool more = false;
      if (sub.OnNeedData) sub.OnNeedData(sub, more);
      if (!more) break;
      // The header waits for the first record, so a sub-detail without records prints neither
      // header nor footer.
      if (!any && sub.HeaderBand()) Print(*sub.HeaderBand());
      any = true;
      // Goes through Print so that the sub-detail's own children and nested sub-details follow
      // each record.
      Print(sub);
    }
    if (any && sub.FooterBand()) Print(*sub.FooterBand());
  }

  void PrintKind(TQRBandType type) {
    for (TQRBand* band : report_.Bands())
      if (band->BandType() == type) Print(*band);
  }

  // Group bands that head or foot no sub-detail frame the report's detail loop.
  void PrintFreeGroupBands(TQRBandType type) {
    for (TQRBand* band : report_.Bands())
      if (band->BandType() == type && !IsGroupBandOfSubDetail(report_, band)) Print(*band);
  }

  TQuickRep& report_;
  BandSink& sink_;
  RunState state_;
  TQRBand* detail_;
  std::unordered_map<const TQRBand*, std::size_t> index_;
  std::vector<std::vector<TQRBand*>> children_;
  std::vector<std::vector<TQRSubDetail*>> subDetails_;
  std::vector<TQRSubDetail*> reportSubDetails_;
};

}  // namespace

void RunReport(TQuickRep& report, BandSink& sink) { Run(report, sink).Execute(); }

}  // namespace kolvex
