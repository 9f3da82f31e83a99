#pragma once
#include <cstdint>
#include <vector>

namespace kolvex {

class TQuickRep;
class TQRBand;
class TQRChildBand;

// What the run knows when a band prints.
struct RunState {
  int DetailNo = 0;  // printings of the report's detail band so far, this one included
};

// Receives the band printings of one run in order. At PrintBand the band's
// fields hold the values to print, so the sink takes what it needs then.
// Page headers and footers are the sink's to place: the run never prints them.
class BandSink {
 public:
  virtual ~BandSink() = default;
  virtual void StartRun(TQuickRep& /*report*/) {}
  virtual void PrintBand(TQRBand& band, const RunState& state) = 0;
  virtual void EndRun() {}
};

// Runs the report: BeforePrint, the title, the report's detail loop asking
// OnNeedData, after each detail printing the sub-detail loops whose master it
// is (header before the first record, footer after the last), child bands
// right after their parent, then the summary, then AfterPrint. Errors raised by the event
// handlers end the run and pass to the caller.
void RunReport(TQuickRep& report, BandSink& sink);

// The child bands that print right after a band, in band order. Page headers
// and footers are placed by the sink, which prints their children with them.
std::vector<TQRChildBand*> ChildrenOf(const TQuickRep& report, const TQRBand* parent);

}  // namespace kolvex
