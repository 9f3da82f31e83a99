// Writes a saved report (.kvx) as PDF with the library's own writer and the
// system's faces and advances: GDI's on Windows, fontconfig's and the face
// files' on Linux. Both builds are given the same saved report, so what differs in
// their PDFs comes from the writer's two platforms alone.
//   kvx_pdf IN.kvx OUT.pdf
#include <cstdio>
#include <exception>

#include "engine/SavedReport.h"
#include "render/PdfDocument.h"

#ifdef _WIN32
#include "platform/win32/GdiPdfPlatform.h"
#include "platform/win32/GdiTextMetrics.h"
#else
#include "platform/posix/FontFileTextMetrics.h"
#include "platform/posix/FontconfigPdfPlatform.h"
#include "platform/posix/PangoTextMetrics.h"
#endif

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kvx_pdf IN.kvx OUT.pdf\n");
    return 2;
  }
  try {
    const kolvex::SavedDocument document = kolvex::LoadReport(argv[1]);
#ifdef _WIN32
    kolvex::GdiTextMetrics metrics;
    kolvex::GdiPdfPlatform platform(metrics);
#else
    kolvex::PangoTextMetrics shaping;
    kolvex::FontFileTextMetrics metrics(shaping);
    kolvex::FontconfigPdfPlatform platform(metrics);
#endif
    const int pages = kolvex::WritePdfDocument(kolvex::PageList(document.Pages), document.Totals,
                                               platform, argv[2], "");
    std::printf("pages: %d\n", pages);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
