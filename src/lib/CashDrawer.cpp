#include "lib/CashDrawer.h"

#include <cstddef>
#include <string>

#include "engine/SystemServices.h"
#include "platform/DeviceIO.h"

namespace kolvex {

int32_t AbraCaja(const char* device, const void* data, int32_t count) {
  if (!device) return -1;
  if (count < 0 || !data) count = 0;  // nothing to send
  const std::string name = SystemFileName(device);
  ExclusiveDevice port(name.c_str());
  if (port.Status() != ExclusiveDevice::State::Open) return -1;
  // The drawer's command as the host gave it: on a serial line its 0x0A is
  // a pulse time, not a newline to turn into two bytes.
  port.PassBytesUntouched();
  port.Write(data, static_cast<std::size_t>(count));  // what was written is not asked
  return port.Close() ? 1 : 0;
}

}  // namespace kolvex
