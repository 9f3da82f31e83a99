/*
 * Connects the layout's fonts to the portable PDF writer: two adapters, each built on the one
 * before, live on the stack until WritePdfDocument returns.
 */
#include "platform/posix/PdfExport.h"

#include "platform/posix/FontFileTextMetrics.h"
#include "platform/posix/FontconfigPdfPlatform.h"
#include "render/PdfDocument.h"

namespace kolvex {

int ExportPdf(const PageSource& pages, const DocumentTotals& totals, PangoTextMetrics& fonts,
              const std::string& path, const std::string& titleUtf8) {
  FontFileTextMetrics files(fonts);
  FontconfigPdfPlatform platform(files);
  return WritePdfDocument(pages, totals, platform, path, titleUtf8);
}

}  // namespace kolvex
