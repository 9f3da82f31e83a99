#include "render/GdiPngExport.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/KolvexError.h"
#include "engine/Units.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/GdiPlus.h"
#include "platform/win32/GdiTextMetrics.h"
#include "render/GdiPainter.h"
#include "render/GdiRaster.h"
#include "render/OutputFile.h"

namespace kolvex {
namespace {

// A page's rows must fit a 32-bit host's memory with room to spare.
constexpr double kMaxPagePixels = 50e6;
constexpr double kMaxSidePixels = 32767;

const gdiplus::Api& GdiPlusForPng() {
  const gdiplus::Api* api = gdiplus::Load();
  if (!api)
    throw KolvexError("ERROR: formato no disponible en Windows sin GDI+ (gdiplus.dll): png");
  return *api;
}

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

void CheckPageSize(const Page& page, double scale, double dpi) {
  auto fits = [](double mm) { return mm > 0 && mm <= 200 * kMMPerInch; };  // false for NaN too
  if (!fits(page.WidthMM) || !fits(page.LengthMM))
    throw KolvexError("ERROR: Tamano de pagina no valido (" + std::to_string(page.WidthMM) + " x " +
                      std::to_string(page.LengthMM) + " mm)");
  const double w = std::ceil(page.WidthMM * scale), h = std::ceil(page.LengthMM * scale);
  if (w > kMaxSidePixels || h > kMaxSidePixels || w * h > kMaxPagePixels)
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
  if (!(dpi >= 1 && dpi <= 4800)) throw KolvexError("ERROR: Resolucion de PNG no valida");
  if (pages.empty()) throw KolvexError("ERROR: El reporte no tiene paginas");
  GdiPlusForPng();
  const double scale = dpi / kMMPerInch;
  for (const Page& page : pages) CheckPageSize(page, scale, dpi);
  GdiPainter painter(metrics, totals);
  std::vector<std::unique_ptr<OutputFile>> files;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const Page& page = pages[i];
    files.push_back(std::make_unique<OutputFile>(PngPagePath(path, static_cast<int>(i) + 1)));
    OutputFile& file = *files.back();
    const std::vector<uint8_t> png =
        DrawToPng(static_cast<int>(std::ceil(page.WidthMM * scale)),
                  static_cast<int>(std::ceil(page.LengthMM * scale)), dpi, [&](HDC dc) {
                    painter.Paint(dc, page, GdiPageMapping{scale, scale, 0, 0});
                  });
    if (!file.Append(png.data(), png.size()))
      throw KolvexError("ERROR: No se puede escribir el archivo " + file.Target());
    file.Finish();
  }
  for (auto& file : files) file->Commit();
  return static_cast<int>(pages.size());
}

}  // namespace kolvex
