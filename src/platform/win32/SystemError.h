#pragma once
#include <windows.h>

#include <string>

namespace kolvex {

// The system's own text for an error code, in the library's code page,
// followed by the code: "Acceso denegado. (5)".
std::string SystemErrorText(DWORD code);

}  // namespace kolvex
