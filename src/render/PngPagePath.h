#pragma once
#include <string>

namespace kolvex {

constexpr double kDefaultPngDpi = 150;

// The file of each page: the first at the path asked for, the next ones
// numbered before the extension (out.png, out-2.png, out-3.png...).
std::string PngPagePath(const std::string& path, int pageNo);

}  // namespace kolvex
