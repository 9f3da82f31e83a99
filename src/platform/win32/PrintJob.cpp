#include "platform/PrintJob.h"

#include "engine/KolvexError.h"

namespace kolvex {

// Printing through GDI is not written yet.
std::unique_ptr<PrintJob> CreatePrintJob(const PrintJobSettings&) {
  throw KolvexError("ERROR: La impresion no esta disponible en Windows todavia");
}

}  // namespace kolvex
