#pragma once
#include <cstddef>
#include <string>

#include "platform/DeviceIO.h"

namespace kolvex {

// The one wording of what went wrong with a device, for every export that
// writes to one (AbrirCaja, ExportRep to a receipt printer).

// Why the device by that name is not open; empty when it is.
std::string DeviceOpenError(const ExclusiveDevice& device, const std::string& name);

// A device that took no byte for the bound: the printer is not taking data.
std::string DeviceStallError(const std::string& name, int stallMilliseconds);

// A device that refused the bytes.
std::string DeviceWriteError(const ExclusiveDevice& device, const std::string& name);

// "ERROR: Falta el nombre del dispositivo".
std::string MissingDeviceNameError();

}  // namespace kolvex
