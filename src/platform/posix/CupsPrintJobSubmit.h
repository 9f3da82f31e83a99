#pragma once
#include <cups/cups.h>

#include <functional>
#include <string>

#include "engine/PrintForm.h"
#include "platform/PrintJob.h"

namespace kolvex {

// What a job sends: a file, or bytes held in memory, of a MIME type.
struct JobDocument {
  const char* Format = CUPS_FORMAT_PDF;
  std::string Path;   // when set, the file's bytes
  std::string Bytes;  // else these
};
// Makes the document once the queue is known: its name, and no driver when
// CUPS gives it no model or "Local Raw Printer".
using JobDocumentFor = std::function<JobDocument(const PrinterReached& queue)>;

// Sends a complete document to the settings' printer on the CUPS server that
// CUPS_SERVER, client.conf or the local default names, as one job named after
// the title, with the copies and the paper size as its media. Returns when
// the server has the whole document. Every wait is bounded: a server that is
// down or stops answering gives an error within seconds. Throws KolvexError
// with CUPS's own reason; a job refused half-way is cancelled.
void SubmitJob(const PrintJobSettings& settings, const JobDocumentFor& document);
// A PDF file to any queue.
void SubmitPdfJob(const PrintJobSettings& settings, const std::string& pdfPath);

// What a job needs to know of a queue before it draws the document.
struct QueueFacts {
  bool Found = false;    // the server answered and has the queue
  PrinterReached Queue;  // its name (the default's for none), and whether it has a driver
  // The resolution across at which the printer prints (the destination's own
  // option, else the printer's default printer-resolution), so that bars can
  // be drawn on its dots; 0 when it does not say or cannot be asked.
  double DotsPerInch = 0;
  // The server stopped answering ("ERROR: ..." naming it): the job gives up
  // rather than wait for it again.
  std::string Failure{};
};
QueueFacts AskQueue(const std::string& printer);
double PrinterDotsPerInch(const std::string& printer);

}  // namespace kolvex
