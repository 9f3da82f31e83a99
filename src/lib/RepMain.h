#pragma once
#include <memory>

#include "model/RepDef.h"

namespace kolvex {

// The library's one current report, or none.
TQRep* ReporteActual();

}  // namespace kolvex
