#pragma once
#include "render/HtmlExport.h"

namespace kolvex {

constexpr double kHtmlMetafileDpi = 192;  // two device pixels to a CSS pixel

// Draws metafiles into PNG with the cairo painters' picture decoding, at the
// resolution, so the HTML export can show them.
HtmlPictureConverter CairoMetafileConverter(double dpi = kHtmlMetafileDpi);

}  // namespace kolvex
