#pragma once
#include <string>

#include "platform/posix/gtk/WindowingApi.h"

namespace kolvex {

// The windowing module (libkolvex-gtk.so, beside libkolvex.so), loaded on
// first need so that a host without a screen never loads GTK. Null when
// there is no screen: no DISPLAY nor WAYLAND_DISPLAY, no module, or GTK
// cannot open the display.
const KolvexWindowingApi* WindowingModule();

// Why the module could not be loaded; empty when it was, or when no display
// was named at all.
std::string WindowingModuleProblem();

}  // namespace kolvex
