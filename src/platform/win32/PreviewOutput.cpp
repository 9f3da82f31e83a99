// Placeholder until the GDI preview window is in: runs the report so that a
// picture error still surfaces, and says that nothing can be shown.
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

void PreviewReport(TQRep& report) {
  DiscardSink sink;
  RunReport(report, sink);
  throw KolvexError("ERROR: La vista previa no esta disponible");
}

}  // namespace kolvex
