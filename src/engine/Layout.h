#pragma once
#include <cstddef>
#include <ctime>
#include <functional>
#include <vector>

#include "engine/LayoutBand.h"
#include "engine/LayoutWarnings.h"
#include "engine/Page.h"
#include "engine/ReportRun.h"
#include "engine/SysDataText.h"
#include "engine/TextMetrics.h"

namespace kolvex {

class TQuickRep;

// Receives every page as soon as it is complete, footer included.
using PageConsumer = std::function<void(Page&& page)>;

// Places the band printings of a run on pages. The printable area is the
// paper less its margins. Every page has the page headers (with their child
// bands) at the top and the page footers at the bottom; the first page has
// the title below the header. A band that does not fit in what is left moves
// whole to the next column or page; one taller than a page starts a fresh page
// and is cut at the footers. With several columns, the detail-level bands
// (detail, sub-detail, group header and footer, and their children) flow down
// one column, then the next; columns share the width equally and a band's
// fields are placed from its column's left. Title, summary, page header and
// footer span the whole width. AlignToBottom prints a band (with its children)
// at the foot of the current page or column. A custom paper of length 0 is a
// roll: one continuous page exactly as long as what it prints, footers at its
// end, where page breaks and AlignToBottom have nothing to do.
class Layout : public BandSink {
 public:
  Layout(TQuickRep& report, TextMetrics& metrics, PageConsumer consumer);

  // Throws KolvexError when the paper leaves no printable area.
  void StartRun(TQuickRep& report) override;
  void PrintBand(TQRBand& band, const RunState& state) override;
  void EndRun() override;

  // The last run's totals: printings of the report's detail band and pages.
  // Unknown (-1) until the run has ended.
  const DocumentTotals& Totals() const { return totals_; }

  // The dots the pages are made for (600 dpi, vector, unless told).
  void SetOutput(const OutputDots& output) { bands_.SetOutput(output); }

  // Read once at the start of every run so that every page shows one time.
  void SetClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

 private:
  PrintingContext Context() const;
  void OpenPage();
  void FinishPage();
  void NextPage();
  void NextColumn();
  // Places a band where it must go, breaking columns and pages as needed.
  void Place(TQRBand& band, bool columned);
  void Advance(bool columned, double bottom);
  double ChildrenHeight(const TQRBand& band, int depth);
  // Headers and footers with their children, in printing order.
  void CollectWithChildren(TQRBand* band, std::vector<TQRBand*>& out, std::size_t depth) const;

  TQuickRep* report_;
  TextMetrics& metrics_;
  PageConsumer consumer_;
  std::function<std::time_t()> clock_;
  BandLayout bands_;
  LayoutWarnings warnings_;

  RunClock runClock_;
  RunState state_;
  DocumentTotals totals_;
  const TQRBand* detail_ = nullptr;
  int detailCount_ = 0;
  std::vector<TQRBand*> headers_, footers_;
  std::vector<PageItem> scratch_;

  // Geometry of the run, millimetres on the paper.
  double paperWidth_ = 0, paperLength_ = 0;
  double left_ = 0, top_ = 0, width_ = 0, bottom_ = 0, bottomMargin_ = 0;
  bool continuous_ = false;  // a roll: one page as long as its content
  int columns_ = 1;
  double columnWidth_ = 0;

  // The page being filled.
  Page page_;
  bool pageOpen_ = false;
  int pageNo_ = 0;
  std::size_t lastPageItems_ = 0;
  bool pageHasBands_ = false;  // besides headers
  double bodyTop_ = 0;         // below the page headers
  double footerTop_ = 0;       // where the page footers go
  double columnsTop_ = 0;      // where the current run of columns began
  double columnY_ = 0;         // next band in the current column
  double columnsBottom_ = 0;   // lowest point any column reached
  int column_ = 0;
};

// Runs the report through a layout for an output of those dots (the
// warnings judge cuts and barcodes on them); returns the document's totals.
DocumentTotals LayOutReport(TQuickRep& report, TextMetrics& metrics, PageConsumer consumer,
                            const OutputDots& output = {});

}  // namespace kolvex
