#pragma once
#include <string>

#include "platform/PrintJob.h"

namespace kolvex {

// Sends a complete PDF file to the settings' printer on the CUPS server that
// CUPS_SERVER, client.conf or the local default names, as one job named after
// the title, with the copies and the paper size as its media. Returns when
// the server has the whole document. Every wait is bounded: a server that is
// down or stops answering gives an error within seconds. Throws KolvexError
// with CUPS's own reason; a job refused half-way is cancelled.
void SubmitPdfJob(const PrintJobSettings& settings, const std::string& pdfPath);

// The resolution across at which the printer prints (the destination's own
// option, else the printer's default printer-resolution), so that bars can
// be drawn on its dots; 0 when it does not say or cannot be asked.
double PrinterDotsPerInch(const std::string& printer);

}  // namespace kolvex
