#pragma once
#include <string>

namespace kolvex {

constexpr double kDefaultPngDpi = 150;

// The file of each page: the first at the path asked for, the next ones
// numbered before the extension (out.png, out-2.png, out-3.png...).
std::string PngPagePath(const std::string& path, int pageNo);

// Removes the pages an older, longer set left after `pages`: the numbered
// names from pages + 1 on, up to the first that is missing. Called once the
// new set is in place, so the set on disk is one document's pages.
void RemovePngPagesAfter(const std::string& path, int pages);

}  // namespace kolvex
