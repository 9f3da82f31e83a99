#pragma once
#include <cstdint>

namespace kolvex {

// Opens an existing device or file for reading and writing, exclusively,
// never creating or truncating it; writes the bytes in one call and closes it.
// -1 when it cannot be opened; otherwise the result of the close (1 or 0).
int32_t WriteToDevice(const char* name, const void* data, int32_t count);

}  // namespace kolvex
