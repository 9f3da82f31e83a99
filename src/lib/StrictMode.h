#pragma once
#include <string>

namespace kolvex {

struct TQRPrinterSettings;

// Strict mode (SetStrict), for a host that prints "exactly this, or
// nothing": a run that warned sends nothing, writes nothing and shows no
// pages, and a printer mask that matched nothing is an error. Off by default.
bool StrictMode();
// Returns the previous setting.
bool SelectStrictMode(bool on);

// In strict mode, throws KolvexError when this call has warned; `undone`
// says what was therefore not done ("no se imprimio nada").
void RefuseWhenWarned(const std::string& undone);

// In strict mode, throws KolvexError when the printer was chosen by a mask
// that matched no installed printer.
void RefuseUnmatchedPrinter(const TQRPrinterSettings& settings);

}  // namespace kolvex
