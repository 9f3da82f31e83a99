#include "platform/posix/PngExport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/OutputFile.h"
#include "engine/KolvexError.h"
#include "engine/PageStrips.h"
#include "engine/Units.h"
#include "platform/posix/CairoPainter.h"
#include "platform/posix/CairoPtr.h"
#include "render/PngStreamWriter.h"

namespace kolvex {
namespace {

// Cairo's limit for the width of an image; the length has PNG's own.
constexpr double kMaxWidthPixels = 32767;
constexpr double kMaxLengthPixels = 2147483647;
// A page is drawn this many rows at a time, so a roll metres long takes the
// memory of one strip.
constexpr int kStripRows = 1024;

// What the pages of one export draw into, kept from page to page.
struct Drawing {
  CairoSurfacePtr Surface;
  std::vector<uint8_t> Rgb;
  PngScratch Png;
};

void WritePage(const Page& page, CairoPainter& painter, double dpi, OutputFile& file,
               Drawing& drawing) {
  const double scale = dpi / kMMPerInch;
  const int width = static_cast<int>(std::ceil(page.WidthMM * scale));
  const int height = static_cast<int>(std::ceil(page.LengthMM * scale));
  const int stripRows = std::min(height, kStripRows);
  cairo_surface_t* kept = drawing.Surface.get();
  if (!kept || cairo_image_surface_get_width(kept) != width ||
      cairo_image_surface_get_height(kept) != stripRows)
    drawing.Surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, stripRows));
  cairo_surface_t* surface = drawing.Surface.get();
  CheckCairoStatus(cairo_surface_status(surface), file.Target());
  PngStreamWriter png(file, width, height, dpi, &drawing.Png);
  PageStrips strips(page);
  std::vector<uint8_t>& rgb = drawing.Rgb;
  rgb.resize(static_cast<std::size_t>(width) * 3 * stripRows);
  for (int top = 0; top < height; top += stripRows) {
    const int rows = std::min(stripRows, height - top);
    {
      CairoPtr cr(cairo_create(surface));
      cairo_set_source_rgb(cr.get(), 1, 1, 1);
      cairo_paint(cr.get());
      // Whole pixels up: every strip keeps the page's pixel grid.
      cairo_translate(cr.get(), 0, -top);
      cairo_scale(cr.get(), scale, scale);
      painter.Paint(cr.get(), page, strips.Items(top / scale, (top + rows) / scale));
      CheckCairoStatus(cairo_status(cr.get()), file.Target());
    }
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < rows; ++y) {
      const auto* pixel =
          reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      uint8_t* out = rgb.data() + static_cast<std::size_t>(y) * width * 3;
      for (int x = 0; x < width; ++x, out += 3) {
        out[0] = static_cast<uint8_t>(pixel[x] >> 16);
        out[1] = static_cast<uint8_t>(pixel[x] >> 8);
        out[2] = static_cast<uint8_t>(pixel[x]);
      }
    }
    png.AddRows(rgb.data(), rows);
  }
  png.Finish();
}

}  // namespace

int ExportPng(const PageSource& pages, const DocumentTotals& totals, PangoTextMetrics& fonts,
              const std::string& path, double dpi) {
  if (!(dpi >= 1 && dpi <= 4800)) throw KolvexError("ERROR: Resolucion de PNG no valida");
  if (pages.Count() == 0) throw KolvexError("ERROR: El reporte no tiene paginas");
  const double scale = dpi / kMMPerInch;
  CairoPainter painter(fonts, totals, {dpi, true});
  std::vector<std::unique_ptr<OutputFile>> files;
  Drawing drawing;
  Page page;
  for (std::size_t i = 0; i < pages.Count(); ++i) {
    pages.Read(i, page);
    CheckPaperSize(page);
    if (std::ceil(page.WidthMM * scale) > kMaxWidthPixels ||
        std::ceil(page.LengthMM * scale) > kMaxLengthPixels)
      throw KolvexError("ERROR: La pagina es demasiado grande para un PNG de " +
                        std::to_string(static_cast<int>(dpi)) + " ppp");
    files.push_back(std::make_unique<OutputFile>(PngPagePath(path, static_cast<int>(i) + 1)));
    WritePage(page, painter, dpi, *files.back(), drawing);
    files.back()->Finish();
  }
  for (auto& file : files) file->Commit();
  return static_cast<int>(pages.Count());
}

}  // namespace kolvex
