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

// Until pages can be drawn, a preview runs the report and shows nothing.
void PreviewReport(TQRep& report) {
  DiscardSink sink;
  RunReport(report, sink);
  throw KolvexError("ERROR: La vista previa no esta disponible");
}

}  // namespace kolvex
