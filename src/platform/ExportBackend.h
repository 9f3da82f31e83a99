#pragma once
#include <memory>

#include "render/ExportBackend.h"

namespace kolvex {

// This system's backend for one export: pango and cairo on Linux, GDI on Windows.
std::unique_ptr<ExportBackend> NewExportBackend();

}  // namespace kolvex
