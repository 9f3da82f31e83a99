/*
 * Draws pages with GDI and writes them as PNG, by two separate routes. DrawToPng draws one picture
 * into memory whole and has GDI+ encode it. ExportPngWithGdi makes one file per page without GDI+:
 * it paints a strip of rows into a GdiRaster, reorders the bytes to RGB and hands them to a
 * PngStreamWriter. All pages are checked before the first file is made, and files are committed
 * after the last page is finished.
 */
#include "render/GdiPngExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/KolvexError.h"
#include "engine/PageStrips.h"
#include "engine/Units.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/GdiPlus.h"
#include "platform/win32/GdiTextMetrics.h"
#include "render/GdiPainter.h"
#include "render/GdiRaster.h"
#include "render/PaperSize.h"
#include "render/PngStreamWriter.h"
#include "render/OutputFile.h"

namespace kolvex {
namespace {

// GDI's limit for the width of a bitmap; the length has PNG's own.
constexpr double kMaxWidthPixels = 32767;
constexpr double kMaxLengthPixels = 2147483647;
// Pixels drawn at a time: 16 MB of rows, little enough for a 32-bit host.
constexpr int kStripPixels = 4 << 20;

const gdiplus::Api& GdiPlusForPng() {
  const gdiplus::Api* api = gdiplus::Load();
  if (!api)
    throw KolvexError("ERROR: formato no disponible en Windows sin GDI+ (gdiplus.dll): png");
  return *api;
}

// Finds the encoder by its MIME type. The size call must come first: the block has to hold bytes,
// which is more than count records, because the strings lie in it too.
CLSID PngEncoder(const gdiplus::Api& api) {
  UINT count = 0, bytes = 0;
  if (api.GetImageEncodersSize(&count, &bytes) == gdiplus::kOk && count > 0 && bytes > 0) {
    // The records point into the strings that follow them in the same block.
    std::vector<unsigned char> block(bytes);
    auto* codecs = reinterpret_cast<gdiplus::ImageCodecInfo*>(block.data());
    if (api.GetImageEncoders(count, bytes, codecs) == gdiplus::kOk)
      for (UINT i = 0; i < count; ++i)
        if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, L"image/png") == 0)
          return codecs[i].Clsid;
  }
  throw KolvexError("ERROR: Este sistema no tiene codificador PNG (GDI+)");
}

// Rounds up just as the export does when it sizes the bitmap, so the limit is tested on the real
// pixel count: 210 mm at 300 dpi is 2480.3, hence 2481.
void CheckPageSize(const Page& page, double scale, double dpi) {
  CheckPaperSize(page);
  if (std::ceil(page.WidthMM * scale) > kMaxWidthPixels ||
      std::ceil(page.LengthMM * scale) > kMaxLengthPixels)
    throw KolvexError("ERROR: La pagina es demasiado grande para un PNG de " +
                      std::to_string(static_cast<int>(dpi)) + " ppp");
}

}  // namespace

std::vector<uint8_t> DrawToPng(int width, int height, double dpi,
                               const std::function<void(HDC dc)>& draw) {
  const gdiplus::Api& api = GdiPlusForPng();
  const CLSID encoder = PngEncoder(api);
  const GdiRaster raster(width, height, draw);
  gdiplus::GpBitmap* image = nullptr;
  // GDI+ reads the raster's rows in place and makes no copy, so the raster must outlive the image.
  // It is declared before the owner of the image and is therefore destroyed after it.
  if (api.CreateBitmapFromScan0(width, height, width * 4, gdiplus::kPixelFormat32bppRGB,
                                const_cast<BYTE*>(raster.Rows()), &image) != gdiplus::kOk ||
      !image)
    throw KolvexError("ERROR: Memoria insuficiente para la imagen PNG");
  GdiPlusImage owned(&api, reinterpret_cast<gdiplus::GpImage*>(image), nullptr);
  api.BitmapSetResolution(image, static_cast<float>(dpi), static_cast<float>(dpi));
  MemoryStream stream;
  std::vector<uint8_t> png;
  if (!stream.get() ||
      api.SaveImageToStream(owned.get(), stream.get(), &encoder, nullptr) != gdiplus::kOk ||
      !stream.ReadAll(png))
    throw KolvexError("ERROR: GDI+ no pudo codificar la imagen PNG");
  return png;
}

int ExportPngWithGdi(const std::vector<Page>& pages, const DocumentTotals& totals,
                     GdiTextMetrics& metrics, const std::string& path, double dpi) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(dpi >= 1 && dpi <= 4800)) throw KolvexError("ERROR: Resolucion de PNG no valida");
  if (pages.empty()) throw KolvexError("ERROR: El reporte no tiene paginas");
  const double scale = dpi / kMMPerInch;
  for (const Page& page : pages) CheckPageSize(page, scale, dpi);
  GdiPainter painter(metrics, totals);
  // Every page's file stays here uncommitted until the whole document is drawn; an exception on a
  // later page leaves before any Commit.
  std::vector<std::unique_ptr<OutputFile>> files;
  std::vector<uint8_t> rgb;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const Page& page = pages[i];
    files.push_back(std::make_unique<OutputFile>(PngPagePath(path, static_cast<int>(i) + 1)));
    const int width = static_cast<int>(std::ceil(page.WidthMM * scale));
    const int height = static_cast<int>(std::ceil(page.LengthMM * scale));
    // A page is drawn a strip of rows at a time: a roll of any length takes
    // the memory of one strip.
    const int stripRows = std::clamp(static_cast<int>(kStripPixels / width), 1, height);
    PngStreamWriter png(*files.back(), width, height, dpi);
    PageStrips strips(page);
    rgb.resize(static_cast<std::size_t>(width) * 3 * stripRows);
    // At 300 dpi an A4 page is 2481 by 3508 pixels, and a strip holds 4194304 / 2481 = 1690 rows:
    // the loop draws 1690, 1690 and 128.
    for (int top = 0; top < height; top += stripRows) {
      const int rows = std::min(stripRows, height - top);
      // The strip's edges go back to millimetres, the unit of the page, to pick the items to
      // paint. The painter then shifts the page up by top pixels, so that row top lands on row 0
      // of the bitmap.
      const std::vector<std::size_t>& items = strips.Items(top / scale, (top + rows) / scale);
      const GdiRaster raster(width, rows, [&](HDC dc) {
        painter.Paint(dc, page, GdiPageMapping{scale, scale, 0, -static_cast<double>(top)}, items);
      });
      const uint8_t* from = raster.Rows();
      // A 32-bit DIB stores blue, green, red and an unused byte, while the PNG rows take red,
      // green, blue.
      for (std::size_t p = 0, n = static_cast<std::size_t>(width) * rows; p < n; ++p, from += 4) {
        rgb[3 * p] = from[2];
        rgb[3 * p + 1] = from[1];
        rgb[3 * p + 2] = from[0];
      }
      png.AddRows(rgb.data(), rows);
    }
    png.Finish();
    files.back()->Finish();
  }
  for (auto& file : files) file->Commit();
  return static_cast<int>(pages.size());
}

}  // namespace kolvex
