#pragma once
#include <span>
#include <string>
#include <string_view>

#include "render/ExportBackend.h"

namespace kolvex {

// One way out into a file, by the name hosts give its format.
struct ExportFormat {
  std::string_view Name;
  // Writes the job's pages; the backend laid them out. Pages written; throws KolvexError.
  int (*Write)(ExportBackend& backend, const ExportJob& job);
};

// Every format ExportRep and the previews can write, on every system.
std::span<const ExportFormat> ExportFormats();

// The format of that name; throws KolvexError naming it when there is none.
const ExportFormat& FindExportFormat(const std::string& name);

}  // namespace kolvex
