/*
 * Builds the Spanish error texts for a device from its name and, where the device object is
 * passed, from its state and reason. The functions only return the text; the caller decides
 * whether to throw it or set it as the last error.
 */
#include "lib/DeviceErrors.h"

namespace kolvex {
namespace {

// A name too long to open is shown by its start, not whole.
constexpr std::size_t kShownNameStart = 60;

}  // namespace

std::string DeviceOpenError(const ExclusiveDevice& device, const std::string& name) {
  switch (device.Status()) {
    case ExclusiveDevice::State::Open:
      return "";
    case ExclusiveDevice::State::Missing:
      return "ERROR: No existe el dispositivo " + name;
    case ExclusiveDevice::State::Busy:
      return "ERROR: El dispositivo " + name + " esta ocupado por otro programa";
    case ExclusiveDevice::State::Directory:
      return "ERROR: " + name + " es una carpeta, no un dispositivo";
    case ExclusiveDevice::State::NameTooLong:
      return "ERROR: El nombre del dispositivo es demasiado largo (" + std::to_string(name.size()) +
             " caracteres): " + name.substr(0, kShownNameStart) + "...";
    // Leaves the switch for the general text below, the only one here for a failed open that
    // quotes the device's own reason.
    case ExclusiveDevice::State::Refused:
      break;
  }
  return "ERROR: No se puede abrir el dispositivo " + name + " (" + device.Reason() + ")";
}

std::string DeviceStallError(const std::string& name, int stallMilliseconds) {
  // Rounded up to whole seconds, so a short wait is not reported as 0: 1 ms gives 1 and 1500 ms
  // gives 2.
  const int seconds = (stallMilliseconds + 999) / 1000;
  return "ERROR: El dispositivo " + name + " no acepta datos: no tomo ningun byte en " +
         std::to_string(seconds) + (seconds == 1 ? " segundo" : " segundos") +
         " (impresora sin papel, con la tapa abierta o apagada?)";
}

std::string DeviceWriteError(const ExclusiveDevice& device, const std::string& name) {
  std::string text = "ERROR: No se pudo escribir en el dispositivo " + name;
  // Without a reason the text ends at the name, not in empty brackets.
  if (!device.Reason().empty()) text += " (" + device.Reason() + ")";
  return text;
}

std::string MissingDeviceNameError() { return "ERROR: Falta el nombre del dispositivo"; }

}  // namespace kolvex
