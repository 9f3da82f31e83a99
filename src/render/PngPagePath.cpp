// Shared by every PNG writer, so a document comes out under the same names
// whichever system drew it.
#include "render/PngPagePath.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace kolvex {

std::string PngPagePath(const std::string& path, int pageNo) {
  if (pageNo <= 1) return path;
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.find_last_of('.');
  bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  std::size_t cut = hasExtension ? dot : path.size();
  return path.substr(0, cut) + "-" + std::to_string(pageNo) + path.substr(cut);
}

void RemovePngPagesAfter(const std::string& path, int pages) {
  for (int pageNo = std::max(pages, 1) + 1;; ++pageNo)
    if (std::remove(PngPagePath(path, pageNo).c_str()) != 0) return;
}

}  // namespace kolvex
