/*
 * Finds printer settings for a page by trying papers in order, each as a PaperRequest that Asking
 * writes into a copy of the base settings and the driver merges. An empty answer moves the search
 * on to the next kind of paper. Sizes are compared in whole tenths of a millimetre, and standard
 * and listed papers are tried both upright and turned. The driver's list is read only when no
 * standard paper has settled the matter.
 */
#include "platform/win32/PaperChoice.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/Paper.h"

namespace kolvex {
namespace {

// Half a millimetre, in the tenths that DEVMODE counts in.
constexpr long kTolerance = 5;

constexpr TQRPaperSize kStandardPapers[] = {
    TQRPaperSize::Letter, TQRPaperSize::Tabloid, TQRPaperSize::Legal, TQRPaperSize::Executive,
    TQRPaperSize::A3,     TQRPaperSize::A4,      TQRPaperSize::A5,    TQRPaperSize::B4,
    TQRPaperSize::B5,     TQRPaperSize::Folio};

struct PaperRequest {
  short Code = 0;
  bool Landscape = false;
  long Width = 0, Length = 0;  // tenths of a millimetre; for a size of the page's own
};

bool Near(long a, long b) { return std::labs(a - b) <= kTolerance; }
long Tenths(double mm) { return std::lround(mm * 10); }

// Both sides must match within half a millimetre. With A4 at 2100 by 2970, a page of 2970 by 2100
// fails the upright test, passes the turned one and asks for A4 in landscape.
std::optional<PaperRequest> StandardPaper(long width, long length) {
  for (TQRPaperSize size : kStandardPapers) {
    const auto dimensions = DimensionsOf(size);
    if (!dimensions) continue;
    const long w = Tenths(dimensions->WidthMM), l = Tenths(dimensions->LengthMM);
    const short code = static_cast<short>(size);
    if (Near(width, w) && Near(length, l)) return PaperRequest{code, false};
    if (Near(width, l) && Near(length, w)) return PaperRequest{code, true};
  }
  return std::nullopt;
}

std::optional<PaperRequest> ListedPaper(const std::vector<DriverPaper>& papers, long width,
                                        long length) {
  for (const DriverPaper& paper : papers) {
    const short code = static_cast<short>(paper.Code);
    if (Near(width, paper.Width) && Near(length, paper.Length)) return PaperRequest{code, false};
    if (Near(width, paper.Length) && Near(length, paper.Width)) return PaperRequest{code, true};
  }
  return std::nullopt;
}

std::optional<PaperRequest> SmallestHolding(const std::vector<DriverPaper>& papers, long width,
                                            long length) {
  std::optional<PaperRequest> best;
  double bestArea = 0;
  for (const DriverPaper& paper : papers) {
    const double area = static_cast<double>(paper.Width) * paper.Length;
    // Only a strictly smaller paper can replace the best, so of equal areas the first listed
    // stays. For a page of 1000 by 1500, a paper of 1480 by 2100 (area 3,108,000) replaces one of
    // 2100 by 2970 (6,237,000).
    if (best && area >= bestArea) continue;
    const short code = static_cast<short>(paper.Code);
    // A paper may fall short by the tolerance and still count as holding the page.
    if (paper.Width + kTolerance >= width && paper.Length + kTolerance >= length)
      best = PaperRequest{code, false};
    else if (paper.Length + kTolerance >= width && paper.Width + kTolerance >= length)
      best = PaperRequest{code, true};
    else
      continue;
    bestArea = area;
  }
  return best;
}

DevMode Asking(const DevMode& base, const PaperRequest& request) {
  DevMode wanted = base;
  DEVMODEA* mode = wanted.get();
  mode->dmPaperSize = request.Code;
  mode->dmOrientation = request.Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  mode->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
  // In a DEVMODE these two override dmPaperSize, so values left from the base would defeat the
  // code asked for.
  mode->dmFields &= ~static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH);
  if (request.Code == DMPAPER_USER) {
    // The fields are 16-bit: a length of 40000 is asked for as 32767, which TookOwnSize then
    // refuses.
    mode->dmPaperWidth = static_cast<short>(std::min(request.Width, 32767L));
    mode->dmPaperLength = static_cast<short>(std::min(request.Length, 32767L));
    mode->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
  }
  return wanted;
}

// Drivers that know no sizes of their own answer with one of their papers instead.
bool TookOwnSize(const DevMode& merged, long width, long length) {
  const DEVMODEA* mode = merged.get();
  const DWORD both = DM_PAPERWIDTH | DM_PAPERLENGTH;
  return mode && mode->dmPaperSize == DMPAPER_USER && (mode->dmFields & both) == both &&
         Near(mode->dmPaperWidth, width) && Near(mode->dmPaperLength, length);
}

}  // namespace

DevMode DevModeForPage(const std::string& printer, HANDLE handle, const DevMode& base,
                       double widthMM, double lengthMM) {
  // Asking writes into a copy of base, so it needs one that is not empty.
  if (base.empty()) return {};
  const long width = Tenths(widthMM), length = Tenths(lengthMM);
  auto merge = [&](const PaperRequest& request) {
    return MergedDevMode(printer, handle, Asking(base, request));
  };
  if (auto standard = StandardPaper(width, length)) {
    DevMode merged = merge(*standard);
    if (!merged.empty()) return merged;
  }
  const std::vector<DriverPaper> papers = DriverPapers(printer, handle);
  if (auto listed = ListedPaper(papers, width, length)) {
    DevMode merged = merge(*listed);
    if (!merged.empty()) return merged;
  }
  DevMode own = merge(PaperRequest{DMPAPER_USER, false, width, length});
  if (TookOwnSize(own, width, length)) return own;
  if (auto holding = SmallestHolding(papers, width, length)) {
    DevMode merged = merge(*holding);
    if (!merged.empty()) return merged;
  }
  // Last resort: the driver's answer to the page's own size stands even though it differs, and
  // base serves only when there was no answer.
  return own.empty() ? base : own;
}

}  // namespace kolvex
