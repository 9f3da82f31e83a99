#pragma once
#include <string>

namespace kolvex {

// Whether the path names a regular file (links followed). Asked before a file
// is opened for reading: opening a pipe or a device can block for ever.
bool IsRegularFile(const std::string& path);

}  // namespace kolvex
