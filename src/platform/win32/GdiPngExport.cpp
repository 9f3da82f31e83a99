/*
 * Draws with GDI into 32-bit rows and encodes them as PNG, either one drawing into memory or a
 * document into one file per page. Both routes pass a GdiRaster's rows to a PngStreamWriter and
 * finish it after the last row. The document route reads, checks and draws a page at a time, and
 * commits the files together after the last one, so an error thrown midway comes before any
 * commit.
 */
#include "platform/win32/GdiPngExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/OutputFile.h"
#include "engine/KolvexError.h"
#include "engine/PageStrips.h"
#include "engine/Units.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/GdiPainter.h"
#include "platform/win32/GdiRaster.h"
#include "platform/win32/GdiTextMetrics.h"
#include "render/PaperSize.h"
#include "render/PngPageSize.h"
#include "render/PngStreamWriter.h"

namespace kolvex {
namespace {

// Pixels drawn at a time: 16 MB of rows, little enough for a 32-bit host.
constexpr int kStripPixels = 4 << 20;

}  // namespace

std::vector<uint8_t> DrawToPng(int width, int height, double dpi,
                               const std::function<void(HDC dc)>& draw) {
  const GdiRaster raster(width, height, draw);
  std::vector<uint8_t> png;
  PngStreamWriter writer(
      [&png](const void* data, std::size_t size) {
        png.insert(png.end(), static_cast<const uint8_t*>(data),
                   static_cast<const uint8_t*>(data) + size);
        return true;
      },
      "PNG", width, height, dpi);
  // A top-down 32-bit DIB: 0x00RRGGBB words, rows a whole number of words long.
  writer.AddPixelRows(raster.Rows(), static_cast<std::size_t>(width) * 4, height);
  writer.Finish();
  return png;
}

int ExportPngWithGdi(const PageSource& pages, const DocumentTotals& totals, GdiTextMetrics& metrics,
                     const std::string& path, double dpi) {
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
  if (!(dpi >= 1 && dpi <= 4800)) throw KolvexError("ERROR: Resolucion de PNG no valida");
  if (pages.Count() == 0) throw KolvexError("ERROR: El reporte no tiene paginas");
  const double scale = dpi / kMMPerInch;
  GdiPainter painter(metrics, totals);
  std::vector<std::unique_ptr<OutputFile>> files;
  Page page;
  for (std::size_t i = 0; i < pages.Count(); ++i) {
    pages.Read(i, page);
    CheckPaperSize(page);
    CheckPngPageSize(page, dpi);
    files.push_back(std::make_unique<OutputFile>(PngPagePath(path, static_cast<int>(i) + 1)));
    // Rounded up so that a partial pixel at the edge is kept: 210 mm at 96 dpi is 793.7, so 794
    // pixels. That width allows strips of 4194304 / 794 = 5282 rows, cut to the page's height.
    const int width = static_cast<int>(std::ceil(page.WidthMM * scale));
    const int height = static_cast<int>(std::ceil(page.LengthMM * scale));
    // A page is drawn a strip of rows at a time: a roll of any length takes
    // the memory of one strip.
    const int stripRows = std::clamp(static_cast<int>(kStripPixels / width), 1, height);
    PngStreamWriter png(*files.back(), width, height, dpi);
    PageStrips strips(page);
    for (int top = 0; top < height; top += stripRows) {
      const int rows = std::min(stripRows, height - top);
      // Pixel rows go back to millimetres here, since the strips are asked for in page units.
      const std::vector<std::size_t>& items = strips.Items(top / scale, (top + rows) / scale);
      const GdiRaster raster(width, rows, [&](HDC dc) {
        // The negative offset moves the page up, so that its row `top` lands on the raster's first
        // row.
        painter.Paint(dc, page, GdiPageMapping{scale, scale, 0, -static_cast<double>(top)}, items);
      });
      png.AddPixelRows(raster.Rows(), static_cast<std::size_t>(width) * 4, rows);
    }
    png.Finish();
    files.back()->Finish();
  }
  for (auto& file : files) file->Commit();
  RemovePngPagesAfter(path, static_cast<int>(pages.Count()));
  return static_cast<int>(pages.Count());
}

}  // namespace kolvex
