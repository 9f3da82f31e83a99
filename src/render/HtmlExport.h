#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Page.h"
#include "engine/PageSource.h"

namespace kolvex {

constexpr double kHtmlMetafileDpi = 192;  // two device pixels to a CSS pixel

// Turns a picture that browsers cannot show (a metafile) into PNG bytes, for
// the largest place on paper it is drawn at. Empty bytes leave it out; a
// KolvexError ends the export.
using HtmlPictureConverter = std::function<std::vector<uint8_t>(
    const std::shared_ptr<const TPicture>& picture, double widthMM, double heightMM)>;

struct HtmlOptions {
  std::string TitleUtf8;
  HtmlPictureConverter MetafileToPng;  // none: metafiles are left out
};

// Writes the pages as one self-contained HTML5 file: a section of the paper's
// size per page, one printed page each, texts as text at the places the
// layout gave them, graphics as inline SVG, pictures embedded once each.
// The pages are read twice, one at a time: for what the head declares, then
// for the sections. Returns the pages written; throws KolvexError.
int ExportHtml(const PageSource& pages, const DocumentTotals& totals, const std::string& path,
               const HtmlOptions& options = {});

}  // namespace kolvex
