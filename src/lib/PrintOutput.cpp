#include "engine/KolvexError.h"
#include "engine/ReportRun.h"
#include "lib/Output.h"
#include "model/RepDef.h"

namespace kolvex {
namespace {

class DiscardSink : public BandSink {
 public:
  void PrintBand(TQRBand&, const RunState&) override {}
};

}  // namespace

// Until the print job exists, a print runs the report and sends nothing.
void PrintReport(TQRep& report) {
  DiscardSink sink;
  RunReport(report, sink);
  throw KolvexError("ERROR: La impresion no esta disponible");
}

}  // namespace kolvex
