#pragma once
#include "render/HtmlExport.h"

namespace kolvex {

// Draws metafiles into PNG with the cairo painters' picture decoding, at the
// resolution, so the HTML export can show them.
HtmlPictureConverter CairoMetafileConverter(double dpi = kHtmlMetafileDpi);

}  // namespace kolvex
