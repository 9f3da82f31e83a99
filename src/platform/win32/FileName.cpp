/*
 * On Windows, passes file names through byte for byte.
 */
#include "platform/FileName.h"

namespace kolvex {

// Returns a copy; an empty name stays empty, unchecked.
std::string FileNameForSystem(const std::string& hostName) { return hostName; }

}  // namespace kolvex
