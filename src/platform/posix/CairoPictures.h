#pragma once
#include <cairo.h>

#include <memory>
#include <unordered_map>

#include "engine/Page.h"
#include "platform/posix/CairoPtr.h"

namespace kolvex {

// The pictures of one export as cairo surfaces, each decoded once, the first
// time it is drawn, at no more pixels than its destination shows at the
// output's resolution (metafiles are drawn at exactly that).
class CairoPictures {
 public:
  explicit CairoPictures(double dpi) : dpi_(dpi) {}

  // Throws KolvexError when the picture cannot be decoded.
  cairo_surface_t* Surface(const std::shared_ptr<const TPicture>& picture, const PageRect& dest);

 private:
  struct Entry {
    std::shared_ptr<const TPicture> Picture;  // keeps the address from being reused
    CairoSurfacePtr Surface;
  };
  double dpi_;
  std::unordered_map<const TPicture*, Entry> entries_;
};

}  // namespace kolvex
