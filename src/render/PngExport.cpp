/*
 * Draws each page with cairo into an image in memory and encodes it as a PNG, one file per page.
 * Every page is measured against the size limits before the first file is opened. The files are
 * then drawn and finished one by one, and committed only after the last, so an error while drawing
 * leaves none of them committed.
 */
#include "render/PngExport.h"

#include <cmath>
#include <memory>

#include "engine/KolvexError.h"
#include "engine/Units.h"
#include "render/CairoPainter.h"
#include "render/CairoPtr.h"
#include "render/OutputFile.h"

namespace kolvex {
namespace {

// Cairo's limit for one side of an image, and a bound on one page's memory.
constexpr double kMaxSidePixels = 32767;
constexpr double kMaxPagePixels = 200e6;

// Cairo hands back the OutputFile given as closure; a failed Append becomes a write error, which
// ends the encoding and comes back as its status.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<OutputFile*>(closure)->Append(data, length) ? CAIRO_STATUS_SUCCESS
                                                                 : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

int ExportPng(const std::vector<Page>& pages, const DocumentTotals& totals, PangoTextMetrics& fonts,
              const std::string& path, double dpi) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(dpi >= 1 && dpi <= 4800)) throw KolvexError("ERROR: Resolucion de PNG no valida");
  if (pages.empty()) throw KolvexError("ERROR: El reporte no tiene paginas");
  double scale = dpi / kMMPerInch;
  for (const Page& page : pages) {
    CheckPaperSize(page);
    // Rounded up so that a partial pixel at the edge is kept: 210 mm at 150 dpi is 1240.2, so 1241
    // pixels.
    double w = std::ceil(page.WidthMM * scale), h = std::ceil(page.LengthMM * scale);
    if (w > kMaxSidePixels || h > kMaxSidePixels || w * h > kMaxPagePixels)
      throw KolvexError("ERROR: La pagina es demasiado grande para un PNG de " +
                        std::to_string(static_cast<int>(dpi)) + " ppp");
  }
  CairoPainter painter(fonts, totals, {dpi, true});
  std::vector<std::unique_ptr<OutputFile>> files;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const Page& page = pages[i];
    files.push_back(std::make_unique<OutputFile>(PngPagePath(path, static_cast<int>(i) + 1)));
    OutputFile& file = *files.back();
    int width = static_cast<int>(std::ceil(page.WidthMM * scale));
    int height = static_cast<int>(std::ceil(page.LengthMM * scale));
    CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    CheckCairoStatus(cairo_surface_status(surface.get()), file.Target());
    CairoPtr cr(cairo_create(surface.get()));
    // A new RGB24 surface is black, so the paper has to be painted first.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), scale, scale);
    painter.Paint(cr.get(), page);
    CheckCairoStatus(cairo_status(cr.get()), file.Target());
    cr.reset();
    cairo_surface_flush(surface.get());
    CheckCairoStatus(cairo_surface_write_to_png_stream(surface.get(), WriteToFile, &file),
                     file.Target());
    file.Finish();
  }
  for (auto& file : files) file->Commit();
  return static_cast<int>(pages.size());
}

}  // namespace kolvex
