#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Page.h"

namespace kolvex {

class TextMetrics;

// Laid-out pages on their way into one file.
struct ExportJob {
  const std::vector<Page>& Pages;
  const DocumentTotals& Totals;
  const std::string& Path;
  const std::string& TitleUtf8;
};

// What writing a file needs of the system the pages are laid out on: its
// text metrics, and the formats that are drawn the way the system draws.
// One per export; each system has its own.
class ExportBackend {
 public:
  virtual ~ExportBackend() = default;

  // The metrics the layout measures with, and the painters draw with.
  virtual TextMetrics& Metrics() = 0;
  // Pages written; throw KolvexError.
  virtual int WritePdf(const ExportJob& job) = 0;
  virtual int WritePng(const ExportJob& job) = 0;
  // A metafile drawn into PNG bytes as the system plays it, for the largest
  // place it is drawn at (browsers show no metafiles). Throws KolvexError.
  virtual std::vector<uint8_t> MetafileToPng(const std::shared_ptr<const TPicture>& picture,
                                             double widthMM, double heightMM) = 0;
};

}  // namespace kolvex
