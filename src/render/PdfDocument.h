#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Page.h"
#include "engine/PageSource.h"

namespace kolvex {

class PdfPlatform;

// A PDF file written page by page as the layout finishes them, keeping
// nothing of a page once it is written: fonts embedded as subsets at the
// end, each picture once. A text whose total (TOTPAG, the detail count) is
// known only at the end is a form object that every page names and that is
// written after the last page. Throws KolvexError, and then leaves no file.
class PdfDocumentWriter {
 public:
  PdfDocumentWriter(PdfPlatform& platform, const std::string& path, const std::string& titleUtf8);
  ~PdfDocumentWriter();
  PdfDocumentWriter(const PdfDocumentWriter&) = delete;
  PdfDocumentWriter& operator=(const PdfDocumentWriter&) = delete;

  // `totals` known already (a saved report's) draws totals in the pages.
  void SetKnownTotals(const DocumentTotals& totals);
  void AddPage(const Page& page);
  // The deferred texts, fonts and page tree; renames the file onto the
  // path. Returns the pages written.
  int Finish(const DocumentTotals& totals);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The pages laid out before, written in one go, read one at a time.
int WritePdfDocument(const PageSource& pages, const DocumentTotals& totals, PdfPlatform& platform,
                     const std::string& path, const std::string& titleUtf8);

}  // namespace kolvex
