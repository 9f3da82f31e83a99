#include "platform/posix/PdfExport.h"

#include <cairo-pdf.h>

#include "engine/KolvexError.h"
#include "engine/Units.h"
#include "platform/posix/CairoPainter.h"
#include "platform/posix/CairoPtr.h"
#include "render/OutputFile.h"

namespace kolvex {
namespace {

// A printer's resolution: the thinnest line, and the pixels metafiles are drawn at.
constexpr double kPdfDpi = 300;

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<OutputFile*>(closure)->Append(data, length) ? CAIRO_STATUS_SUCCESS
                                                                 : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

int ExportPdf(const std::vector<Page>& pages, const DocumentTotals& totals, PangoTextMetrics& fonts,
              const std::string& path, const std::string& titleUtf8) {
  if (pages.empty()) throw KolvexError("ERROR: El reporte no tiene paginas");
  for (const Page& page : pages) CheckPaperSize(page);
  // Declared first, so it outlives the surface that may still draw from its pictures.
  CairoPainter painter(fonts, totals, {kPdfDpi, false});
  OutputFile file(path);
  CairoSurfacePtr surface(cairo_pdf_surface_create_for_stream(
      WriteToFile, &file, pages[0].WidthMM * kPointsPerMM, pages[0].LengthMM * kPointsPerMM));
  CheckCairoStatus(cairo_surface_status(surface.get()), path);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Kolvex");
  if (!titleUtf8.empty())
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, titleUtf8.c_str());
  CairoPtr cr(cairo_create(surface.get()));
  for (const Page& page : pages) {
    cairo_pdf_surface_set_size(surface.get(), page.WidthMM * kPointsPerMM,
                               page.LengthMM * kPointsPerMM);
    cairo_save(cr.get());
    // White paper under everything: cairo's page analysis then keeps one
    // region instead of a band per item, which made a long roll quadratic.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), kPointsPerMM, kPointsPerMM);
    painter.Paint(cr.get(), page);
    cairo_restore(cr.get());
    cairo_show_page(cr.get());
    CheckCairoStatus(cairo_status(cr.get()), path);
  }
  cr.reset();
  cairo_surface_finish(surface.get());
  CheckCairoStatus(cairo_surface_status(surface.get()), path);
  surface.reset();
  file.Commit();
  return static_cast<int>(pages.size());
}

}  // namespace kolvex
