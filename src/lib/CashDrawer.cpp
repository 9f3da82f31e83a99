/*
 * Passes bytes to WriteToDevice, refusing a null device and treating a negative count or missing
 * data as zero bytes.
 */
#include "lib/CashDrawer.h"

#include "platform/DeviceIO.h"

namespace kolvex {

int32_t AbraCaja(const char* device, const void* data, int32_t count) {
  if (!device) return -1;
  if (count < 0 || (!data && count > 0)) count = 0;  // nothing to send
  return WriteToDevice(device, data, count);
}

}  // namespace kolvex
