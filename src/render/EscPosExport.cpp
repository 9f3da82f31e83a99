#include "render/EscPosExport.h"

#include <algorithm>
#include <cmath>

#include "engine/KolvexError.h"
#include "engine/Units.h"
#include "engine/Warnings.h"
#include "render/EscPosWriter.h"
#include "render/PaperSize.h"

namespace kolvex {
namespace {

// The stream is held whole before it goes out, so that a device gets only
// whole pages: a page of more raster than this is refused.
constexpr double kMaxRasterBytes = 256.0 * 1024 * 1024;

// Luminance in 1/256ths (ITU-R BT.601 weights) below this is a black dot.
constexpr uint32_t kDarkBelow = 128 * 256;

bool Dark(uint32_t pixel) {
  const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return 77 * r + 150 * g + 29 * b < kDarkBelow;
}

void WarnInkCut(const ThermalHead& head) {
  AddWarning("Lo impreso fuera de los " + std::to_string(head.Dots) +
             " puntos de la impresora termica se ha cortado");
}

}  // namespace

int ThermalRows(const Page& page, int dpi) {
  return static_cast<int>(std::ceil(page.LengthMM * dpi / kMMPerInch));
}

bool PackDots(const uint32_t* pixels, int width, int origin, int dots, uint8_t* out) {
  const int rowBytes = (dots + 7) / 8;
  std::fill(out, out + rowBytes, uint8_t{0});
  bool cut = false;
  for (int x = 0; x < std::min(width, origin); ++x) cut |= Dark(pixels[x]);
  const int end = std::min(width, origin + dots);
  for (int x = std::max(origin, 0); x < end; ++x)
    if (Dark(pixels[x])) {
      const int dot = x - origin;
      out[dot >> 3] |= static_cast<uint8_t>(0x80 >> (dot & 7));
    }
  for (int x = std::max(end, 0); x < width; ++x) cut |= Dark(pixels[x]);
  return cut;
}

std::string EscPosStream(const PageSource& pages, const ThermalHead& head, DotRaster& raster,
                         bool& inkCut, std::vector<std::size_t>* pageEnds) {
  CheckThermalPrinter({ThermalUse::Always, head.Dpi, head.Dots});
  // A placed head has its dots: 0 is "the printable width" only before placing.
  if (head.Dots < 1) throw KolvexError("ERROR: Ancho de impresora termica no valido: 0 puntos");
  if (pages.Count() == 0) throw KolvexError("ERROR: El reporte no tiene paginas");
  const int rowBytes = (head.Dots + 7) / 8;
  double total = 0;
  Page page;
  for (std::size_t i = 0; i < pages.Count(); ++i) {
    pages.Read(i, page);
    CheckPaperSize(page);
    total += static_cast<double>(ThermalRows(page, head.Dpi)) * rowBytes;
  }
  if (total > kMaxRasterBytes)
    throw KolvexError("ERROR: El documento es demasiado largo para la impresora termica (" +
                      std::to_string(static_cast<long long>(total / (1024 * 1024))) +
                      " MB de puntos; maximo 256 MB)");
  std::string out;
  // A receipt is mostly white: a fifth of its raster is a fair first guess.
  out.reserve(static_cast<std::size_t>(total / 5) + 64);
  EscPosWriter writer(out, head);
  const int stripRows = std::max(raster.StripRows(), 1);
  std::vector<uint8_t> rows(static_cast<std::size_t>(stripRows) * rowBytes);
  inkCut = false;
  for (std::size_t i = 0; i < pages.Count(); ++i) {
    pages.Read(i, page);
    writer.BeginPage();
    const int height = ThermalRows(page, head.Dpi);
    for (int top = 0; top < height; top += stripRows) {
      const int count = std::min(stripRows, height - top);
      inkCut |= raster.DrawRows(page, head, top, count, rows.data(), rowBytes);
      writer.AddRows(rows.data(), count);
    }
    writer.EndPage();
    if (pageEnds) pageEnds->push_back(out.size());
  }
  return out;
}

}  // namespace kolvex

namespace kolvex {

std::string EscPosDocument(const PageSource& pages, const ThermalHead& head, DotRaster& raster,
                           std::vector<std::size_t>* pageEnds) {
  bool inkCut = false;
  std::string stream = EscPosStream(pages, head, raster, inkCut, pageEnds);
  if (inkCut) WarnInkCut(head);
  return stream;
}

}  // namespace kolvex
