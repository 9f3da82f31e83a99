#pragma once
#include <string>

#include "platform/win32/PrinterDriver.h"

namespace kolvex {

// The printer's settings for pages of that size, in millimetres: a standard
// paper by its code, else a paper of that size that the driver lists, else a
// size of its own (DMPAPER_USER). A driver that will not take a size of its
// own gets its smallest paper that holds the page, and failing that keeps its
// default. Orientation follows the page. Empty when the driver gives no
// settings at all.
DevMode DevModeForPage(const std::string& printer, HANDLE handle, const DevMode& base,
                       double widthMM, double lengthMM);

}  // namespace kolvex
