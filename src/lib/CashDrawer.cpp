#include "lib/CashDrawer.h"

#include <cstddef>
#include <string>

#include "engine/Messages.h"
#include "engine/SystemServices.h"
#include "lib/DeviceErrors.h"
#include "platform/DeviceIO.h"

namespace kolvex {

int32_t AbraCaja(const char* device, const void* data, int32_t count, int stallMilliseconds) {
  if (!device || !*device) {
    SetLastError(MissingDeviceNameError());
    return -1;
  }
  if (count < 0 || !data) count = 0;  // nothing to send
  const std::string name = SystemFileName(device);
  ExclusiveDevice port(name.c_str());
  if (port.Status() != ExclusiveDevice::State::Open) {
    SetLastError(DeviceOpenError(port, device));
    return -1;
  }
  // The drawer's command as the host gave it: on a serial line its 0x0A is
  // a pulse time, not a newline to turn into two bytes.
  port.PassBytesUntouched();
  // The result stays the close's; what went wrong is said in LastError.
  const bool written = port.Write(data, static_cast<std::size_t>(count), stallMilliseconds);
  const bool closed = port.Close();
  if (port.Stalled())
    SetLastError(DeviceStallError(device, stallMilliseconds) + "; se enviaron " +
                 std::to_string(port.Taken()) + " de " + std::to_string(count) + " bytes");
  else if (!written)
    SetLastError(DeviceWriteError(port, device));
  return closed ? 1 : 0;
}

}  // namespace kolvex
