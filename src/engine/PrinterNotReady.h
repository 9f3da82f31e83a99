#pragma once
#include <string>

#include "engine/Warnings.h"

namespace kolvex {

// A queue that will not print now (stopped, out of paper, offline...), as
// the system says it, `held` naming why: a warning given before anything is
// sent, so that a strict print refuses it and a plain one is not silent.
inline void WarnPrinterNotReady(const std::string& printer, const std::string& held) {
  if (!held.empty())
    AddWarning("La impresora " + printer + " no esta lista para imprimir (" + held + ")");
}

}  // namespace kolvex
