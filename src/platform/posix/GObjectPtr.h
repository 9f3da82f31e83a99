#pragma once
#include <glib-object.h>

#include <memory>

namespace kolvex {

// Owns one reference of a GObject (pango, gdk-pixbuf).
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace kolvex
