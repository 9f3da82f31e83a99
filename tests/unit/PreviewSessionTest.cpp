// The Linux preview's session without its window: the document's thread
// lays pages out with pango while this thread, as GTK's would, paints them
// with pango and cairo. Run under the thread sanitizer too (kolvex.sh).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LayoutFixture.h"
#include "platform/posix/CairoPtr.h"
#include "platform/posix/PreviewSession.h"

namespace kolvex::testing {
namespace {

constexpr double kPixelsPerMM = 4;

// The page as the window would show it: rows of 0xRRGGBB.
std::vector<uint32_t> Painted(PreviewSession& session, int page) {
  double width = 0, length = 0;
  session.PageSize(page, width, length);
  const int w = static_cast<int>(width * kPixelsPerMM), h = static_cast<int>(length * kPixelsPerMM);
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  {
    CairoPtr cr(cairo_create(surface.get()));
    session.Paint(page, cr.get(), kPixelsPerMM);
  }
  cairo_surface_flush(surface.get());
  std::vector<uint32_t> rows(static_cast<std::size_t>(w) * h);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, data + static_cast<std::size_t>(y) * stride + x * 4, 4);
      rows[static_cast<std::size_t>(y) * w + x] = pixel & 0xFFFFFF;
    }
  return rows;
}

// Pages of ten lines in two faces, many of them: the run is still going
// while the first ones are painted again and again.
TEST(PreviewSessionTest, PagesPaintTheSameWhileTheRunGoesOnAsAfterIt) {
  LaidReport laid(80, 50);
  TQRBand& band = laid.Band(rbDetail, "LINEA", 5);
  laid.Text(band, "", 0, 0, 40, 5).Font = TFont{"Liberation Serif", 9};
  laid.Text(band, "Importe 1.234,56", 42, 0, 38, 5).Font =
      TFont{"Liberation Sans", 9, clBlack, fsBold};
  laid.Records(0, 20'000, "Articulo vendido numero ");
  laid.report.InstaleEventos();
  laid.report.NuevoRegistro();
  laid.report.DetalleActual = laid.report.SigBandaDetalle(-1);

  PreviewSession session(laid.report, PreviewCommands{});
  session.Document().Generate(nullptr);
  std::vector<uint32_t> first;
  int paintedWhileGenerating = 0;
  for (bool generating = true; generating;) {
    const int pages = session.Pages(generating);
    if (pages == 0 || !generating) continue;
    std::vector<uint32_t> shown = Painted(session, 0);
    if (first.empty())
      first = std::move(shown);
    else
      EXPECT_TRUE(shown == first) << "page 1 changed while the run went on";
    Painted(session, pages - 1);  // the newest page, just handed over
    ++paintedWhileGenerating;
  }
  session.Document().Finish();
  bool generating = true;
  EXPECT_EQ(session.Pages(generating), 2000);
  EXPECT_FALSE(generating);
  EXPECT_GT(paintedWhileGenerating, 0) << "the run ended before a page was painted";
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(Painted(session, 0) == first) << "page 1 as painted during the run";
  std::size_t ink = 0;
  for (uint32_t pixel : first) ink += pixel != 0xFFFFFF;
  EXPECT_GT(ink, 1000u);
}

}  // namespace
}  // namespace kolvex::testing
