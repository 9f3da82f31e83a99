#include "platform/posix/PngExport.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "base/OutputFile.h"
#include "engine/KolvexError.h"
#include "engine/PageStrips.h"
#include "engine/Units.h"
#include "platform/posix/CairoPainter.h"
#include "platform/posix/CairoPtr.h"
#include "render/PngPageSize.h"
#include "render/PngPageWriters.h"
#include "render/PngStreamWriter.h"

namespace kolvex {
namespace {

// A page is drawn this many rows at a time, so a roll metres long takes the
// memory of one strip.
constexpr int kStripRows = 1024;

// What the pages of one export draw into, kept from page to page.
struct Drawing {
  CairoSurfacePtr Surface;
  PngPageWriters& Writers;
};

// The processors this process may run on (a host or `taskset` may allow fewer than the machine's).
unsigned Processors() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
  return std::max(1u, std::thread::hardware_concurrency());
}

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
  auto png =
      std::make_unique<PngStreamWriter>(file, width, height, dpi, &drawing.Writers.Scratch());
  PageStrips strips(page);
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
    png->AddPixelRows(cairo_image_surface_get_data(surface),
                      static_cast<std::size_t>(cairo_image_surface_get_stride(surface)), rows);
  }
  drawing.Writers.Finish(std::move(png), file);
}

}  // namespace

int ExportPng(const PageSource& pages, const DocumentTotals& totals, PangoTextMetrics& fonts,
              const std::string& path, double dpi) {
  if (!(dpi >= 1 && dpi <= 4800)) throw KolvexError("ERROR: Resolucion de PNG no valida");
  if (pages.Count() == 0) throw KolvexError("ERROR: El reporte no tiene paginas");
  CairoPainter painter(fonts, totals, {dpi, true});
  std::vector<std::unique_ptr<OutputFile>> files;
  // After the files: the threads stop before the files they write go.
  PngPageWriters writers(pages.Count() > 1 ? PngPageThreads(Processors()) : 0);
  Drawing drawing{nullptr, writers};
  // A page is drawn before the next is read: the threads hold its pixels only.
  Page page;
  for (std::size_t i = 0; i < pages.Count(); ++i) {
    pages.Read(i, page);
    CheckPaperSize(page);
    CheckPngPageSize(page, dpi);
    files.push_back(std::make_unique<OutputFile>(PngPagePath(path, static_cast<int>(i) + 1)));
    WritePage(page, painter, dpi, *files.back(), drawing);
  }
  writers.Wait();
  for (auto& file : files) file->Commit();
  RemovePngPagesAfter(path, static_cast<int>(pages.Count()));
  return static_cast<int>(pages.Count());
}

}  // namespace kolvex
