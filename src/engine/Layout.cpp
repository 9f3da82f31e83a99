#include "engine/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/Bands.h"
#include "engine/KolvexError.h"
#include "engine/LayoutItems.h"
#include "engine/QuickRep.h"

namespace kolvex {
namespace {

// Heights summed in floating point may overshoot by rounding: a band that
// fits to within this (mm) fits.
constexpr double kFitTolerance = 1e-6;

// How far a continuous page may run: far beyond any roll of paper.
constexpr double kEndlessMM = 1e9;

}  // namespace

Layout::Layout(TQuickRep& report, TextMetrics& metrics, PageConsumer consumer)
    : report_(&report),
      consumer_(std::move(consumer)),
      clock_([] { return std::time(nullptr); }),
      bands_(metrics) {}

void Layout::CollectWithChildren(TQRBand* band, std::vector<TQRBand*>& out,
                                 std::size_t depth) const {
  // Parent links cannot close a loop; the depth bound is a second guard.
  if (depth > report_->Bands().size()) return;
  out.push_back(band);
  for (TQRChildBand* child : ChildrenOf(*report_, band)) CollectWithChildren(child, out, depth + 1);
}

void Layout::StartRun(TQuickRep& report) {
  report_ = &report;
  const TQRPage& page = report.Page;
  paperWidth_ = page.Width();
  paperLength_ = page.Length();
  // A negative margin would reach off the paper.
  auto margin = [](double m) { return std::isfinite(m) ? std::max(0.0, m) : 0.0; };
  left_ = margin(page.LeftMargin);
  top_ = margin(page.TopMargin);
  width_ = paperWidth_ - left_ - margin(page.RightMargin);
  // A custom paper of length 0 is a roll: one page as long as what it prints.
  continuous_ = page.PaperSize() == TQRPaperSize::Custom && paperLength_ == 0;
  bottomMargin_ = margin(page.BottomMargin);
  bottom_ = continuous_ ? kEndlessMM : paperLength_ - bottomMargin_;
  if (!std::isfinite(paperWidth_) || !std::isfinite(paperLength_) || !(width_ > 0) ||
      !(bottom_ - top_ > 0))
    throw KolvexError("ERROR: La pagina no tiene area imprimible.");
  columns_ = std::max(1, page.Columns());
  columnWidth_ = width_ / columns_;

  detail_ = nullptr;
  headers_.clear();
  footers_.clear();
  for (TQRBand* band : report.Bands()) {
    if (!detail_ && band->BandType() == rbDetail) detail_ = band;
    if (band->BandType() == rbPageHeader) CollectWithChildren(band, headers_, 0);
    if (band->BandType() == rbPageFooter) CollectWithChildren(band, footers_, 0);
  }
  warnings_.StartRun();
  runClock_ = ReadRunClock(clock_());
  state_ = RunState{};
  totals_ = DocumentTotals{};
  detailCount_ = 0;
  pageNo_ = 0;
  lastPageItems_ = 0;
  pageOpen_ = false;
  OpenPage();
}

PrintingContext Layout::Context() const {
  return PrintingContext{&runClock_, &report_->ReportTitle, pageNo_, state_.DetailNo};
}

bool Layout::FlowsInColumns(const TQRBand& band) const {
  if (columns_ < 2) return false;
  const TQRBand* b = &band;
  for (std::size_t depth = 0; b && b->BandType() == rbChild; ++depth) {
    if (depth > report_->Bands().size()) return false;
    b = static_cast<const TQRChildBand*>(b)->ParentBand();
  }
  if (!b) return false;
  switch (b->BandType()) {
    case rbDetail:
    case rbSubDetail:
    case rbGroupHeader:
    case rbGroupFooter:
      return true;
    default:
      return false;
  }
}

void Layout::OpenPage() {
  page_ = Page{};
  page_.WidthMM = paperWidth_;
  page_.LengthMM = paperLength_;  // a continuous page's is known when it is done
  page_.Items.reserve(lastPageItems_);
  pageOpen_ = true;
  pageHasBands_ = false;
  ++pageNo_;

  const double printable = bottom_ - top_;
  double y = top_;
  for (TQRBand* band : headers_) {
    const std::size_t mark = page_.Items.size();
    const double h =
        bands_.Lay(*band, report_->Font, Context(), left_, y, bottom_ - y, page_.Items, &warnings_);
    warnings_.Keep();
    if (y + h > bottom_) CutItemsAt(page_.Items, mark, bottom_);
    y = std::min(bottom_, y + h);
  }
  bodyTop_ = y;

  // The footers print when the page is done; their room is kept from now.
  double footers = 0;
  for (TQRBand* band : footers_) {
    scratch_.clear();
    footers += bands_.Lay(*band, report_->Font, Context(), left_, 0, printable, scratch_);
  }
  footerTop_ = std::max(bodyTop_, bottom_ - footers);
  columnsTop_ = columnY_ = columnsBottom_ = bodyTop_;
  column_ = 0;
}

void Layout::FinishPage() {
  if (continuous_) footerTop_ = columnsBottom_;
  double y = footerTop_;
  for (TQRBand* band : footers_)
    y += bands_.Lay(*band, report_->Font, Context(), left_, y, bottom_ - top_, page_.Items,
                    &warnings_);
  warnings_.Keep();
  if (continuous_) page_.LengthMM = y + bottomMargin_;
  pageOpen_ = false;
  lastPageItems_ = page_.Items.size();
  consumer_(std::move(page_));
}

void Layout::NextPage() {
  if (continuous_) {
    // A roll has no page to break to: the next columns start below these.
    columnsTop_ = columnY_ = columnsBottom_;
    column_ = 0;
    return;
  }
  FinishPage();
  OpenPage();
}

void Layout::NextColumn() {
  if (column_ + 1 < columns_) {
    ++column_;
    columnY_ = columnsTop_;
  } else {
    NextPage();
  }
}

void Layout::Advance(bool columned, double bottom) {
  pageHasBands_ = true;
  if (columned) {
    columnY_ = bottom;
    columnsBottom_ = std::max(columnsBottom_, bottom);
  } else {
    columnsTop_ = columnY_ = columnsBottom_ = bottom;
    column_ = 0;
  }
}

double Layout::ChildrenHeight(const TQRBand& band, int depth) {
  if (static_cast<std::size_t>(depth) > report_->Bands().size()) return 0;
  double total = 0;
  for (TQRChildBand* child : ChildrenOf(*report_, &band)) {
    scratch_.clear();
    total += bands_.Lay(*child, report_->Font, Context(), 0, 0, footerTop_ - bodyTop_, scratch_);
    total += ChildrenHeight(*child, depth + 1);
  }
  return total;
}

void Layout::Place(TQRBand& band, bool columned) {
  while (true) {
    const double x = columned ? left_ + column_ * columnWidth_ : left_;
    const double y = columned ? columnY_ : columnsBottom_;
    const std::size_t mark = page_.Items.size();
    const double h = bands_.Lay(band, report_->Font, Context(), x, y, footerTop_ - bodyTop_,
                                page_.Items, &warnings_);
    const double below = band.AlignToBottom && !continuous_ ? ChildrenHeight(band, 0) : 0;
    if (h + below <= footerTop_ - y + kFitTolerance) {
      warnings_.Keep();
      double top = y;
      if (band.AlignToBottom && !continuous_) {
        top = footerTop_ - h - below;
        ShiftItems(page_.Items, mark, top - y);
      }
      return Advance(columned, std::min(top + h, footerTop_));
    }
    if (!pageHasBands_) {
      // Taller than a page: it stays here, cut where the footers begin.
      warnings_.Keep();
      CutItemsAt(page_.Items, mark, footerTop_);
      return Advance(columned, std::max(y, footerTop_));
    }
    page_.Items.erase(page_.Items.begin() + static_cast<std::ptrdiff_t>(mark), page_.Items.end());
    warnings_.Drop();  // laid again in the next column or page
    // A roll breaks to no next page: a band that does not fit below what is
    // printed, before the roll's end, never will (only a band of absurd height gets there).
    const bool lastColumn = !columned || column_ + 1 >= columns_;
    if (continuous_ && lastColumn && h + below > footerTop_ - columnsBottom_ + kFitTolerance)
      throw KolvexError("ERROR: El documento no cabe en el rollo continuo");
    if (columned)
      NextColumn();
    else
      NextPage();
  }
}

void Layout::PrintBand(TQRBand& band, const RunState& state) {
  state_ = state;
  if (&band == detail_) ++detailCount_;
  if (!pageOpen_) OpenPage();
  const bool columned = FlowsInColumns(band);
  // A forced break before a band never leaves a page without bands.
  if (band.ForceNewPage || (band.ForceNewColumn && !columned)) {
    if (pageHasBands_ && !continuous_) NextPage();
  } else if (band.ForceNewColumn && columnY_ > columnsTop_) {
    NextColumn();
  }
  Place(band, columned);
}

void Layout::EndRun() {
  if (!pageOpen_) OpenPage();
  FinishPage();
  warnings_.EndRun();
  totals_.DetailCount = detailCount_;
  totals_.PageCount = pageNo_;
}

DocumentTotals LayOutReport(TQuickRep& report, TextMetrics& metrics, PageConsumer consumer,
                            double dotMM) {
  Layout layout(report, metrics, std::move(consumer));
  layout.SetOutputDot(dotMM);
  RunReport(report, layout);
  return layout.Totals();
}

}  // namespace kolvex
