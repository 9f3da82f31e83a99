#pragma once
#include <cstdint>

#include "platform/DeviceIO.h"

namespace kolvex {

// Sends the host's bytes to a device (the port that drives a cash drawer):
// -1 when it cannot be opened, else the result of closing it. A device that
// cannot be opened, refuses the bytes or takes none for stallMilliseconds
// is named in LastError.
int32_t AbraCaja(const char* device, const void* data, int32_t count,
                 int stallMilliseconds = kDeviceStallMilliseconds);

}  // namespace kolvex
