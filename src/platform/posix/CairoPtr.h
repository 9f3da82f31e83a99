/*
 * Lets unique_ptr give up cairo surfaces and contexts through cairo's own calls, each dropping one
 * reference, also when an exception unwinds.
 */
#pragma once
#include <cairo.h>

#include <memory>

namespace kolvex {

struct CairoSurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDestroy>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDestroy>;

}  // namespace kolvex
