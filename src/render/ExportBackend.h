#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Page.h"
#include "engine/PageSource.h"

namespace kolvex {

class DotRaster;
class PdfPlatform;
class TextMetrics;
class TQuickRep;

// Laid-out pages on their way into one file, read back one at a time.
struct ExportJob {
  const PageSource& Pages;
  const DocumentTotals& Totals;
  const std::string& Path;
  const std::string& TitleUtf8;
  const TQuickRep* Report;  // the report the pages were run from; null for a saved report's
  double PngDpi;            // for PNG: the pictures' resolution
};

// What writing a file needs of the system the pages are laid out on: its
// text metrics, the font files and pictures for the PDF writer, its own PNG,
// a thermal head's dots, and metafiles as PNG. One per export; each system
// has its own.
class ExportBackend {
 public:
  virtual ~ExportBackend() = default;

  // The metrics the layout measures with, and the painters draw with.
  virtual TextMetrics& Metrics() = 0;
  // For the PDF writer, over Metrics().
  virtual std::unique_ptr<PdfPlatform> PdfFonts() = 0;
  // Pages written; throws KolvexError.
  virtual int WritePng(const ExportJob& job) = 0;
  // The dots of a head of that resolution, drawn as the system draws.
  virtual std::unique_ptr<DotRaster> Dots(const DocumentTotals& totals, int dpi) = 0;
  // A metafile drawn into PNG bytes as the system plays it, for the largest
  // place it is drawn at (browsers show no metafiles). Throws KolvexError.
  virtual std::vector<uint8_t> MetafileToPng(const std::shared_ptr<const TPicture>& picture,
                                             double widthMM, double heightMM) = 0;
};

}  // namespace kolvex
