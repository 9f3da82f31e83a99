#pragma once
#include <string>

namespace kolvex {

// Before a run: throws KolvexError naming the path when no file can be made
// there (a folder, a folder that does not exist, one that takes no new file),
// so a document is never laid out and drawn for a target that refuses it. A
// device (IsDeviceName) is left to the writer that opens it.
void CheckExportTarget(const std::string& path);

}  // namespace kolvex
