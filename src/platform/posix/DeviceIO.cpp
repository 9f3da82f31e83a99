#include "platform/DeviceIO.h"

namespace kolvex {

int32_t WriteToDevice(const char*, const void*, int32_t) { return -1; }  // stub

}  // namespace kolvex
