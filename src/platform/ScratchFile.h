#pragma once
#include <memory>

#include "engine/SystemServices.h"

namespace kolvex {

// An unnamed file in the user's temporary folder that nobody else can open
// and that the system deletes when it is closed: $TMPDIR (or /tmp) on Linux,
// GetTempPath on Windows. Throws KolvexError when it cannot be made.
std::unique_ptr<ScratchFile> OpenScratchFile();

}  // namespace kolvex
