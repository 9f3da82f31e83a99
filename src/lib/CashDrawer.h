#pragma once
#include <cstdint>

namespace kolvex {

// Sends the host's bytes to a device (the port that drives a cash drawer):
// -1 when it cannot be opened, else the result of closing it.
int32_t AbraCaja(const char* device, const void* data, int32_t count);

}  // namespace kolvex
