#pragma once
#include <string>

#include "render/PngPagePath.h"

namespace kolvex {

// What ExportRep's format names: the kind ("pdf", "png", "html", "xlsx",
// "kvx"), and for "png" an optional resolution after a colon ("png:300",
// dots per inch, 1 to 4800, 150 when not given).
struct ExportFormat {
  std::string Kind;
  double PngDpi = kDefaultPngDpi;
};

// The format asked for, or the path's extension when none is; the kind in
// small letters. Throws KolvexError for a missing kind or a resolution that is
// not a number in range or follows another kind.
ExportFormat ReadExportFormat(const std::string& path, const std::string& format);

}  // namespace kolvex
