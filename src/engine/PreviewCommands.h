#pragma once
#include <functional>
#include <string>

#include "engine/Page.h"
#include "engine/PageSource.h"

namespace kolvex {

// What a preview window does with its report besides showing pages, on the
// window's thread; each throws KolvexError. Print and Export are new runs
// from the first record; a saved report opened in the window has no run
// behind it, so its own pages are printed and exported.
struct PreviewCommands {
  std::function<void(int printerIndex, int copies)> Print;
  std::function<void(const std::string& path, const std::string& format)> Export;
  std::function<void(const PageSource& pages, const DocumentTotals& totals, int printerIndex,
                     int copies)>
      PrintPages;
  std::function<void(const PageSource& pages, const DocumentTotals& totals, const std::string& path,
                     const std::string& format)>
      ExportPages;
};

}  // namespace kolvex
