#pragma once
#include <string>

namespace kolvex {

// A file name the host gave, in the library's code page, as this system's
// file calls take it: UTF-8 on Linux; on Windows the bytes go to the ANSI
// calls as they always have. Throws KolvexError for a name it cannot take.
std::string FileNameForSystem(const std::string& hostName);

}  // namespace kolvex
