/*
 * Tests a path's type, answering false instead of throwing on errors.
 */
#include "engine/RegularFile.h"

#include <filesystem>
#include <system_error>

namespace kolvex {

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace kolvex
