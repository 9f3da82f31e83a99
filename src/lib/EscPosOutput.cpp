#include "lib/EscPosOutput.h"

#include "base/KolvexError.h"
#include "base/OutputFile.h"
#include "lib/StrictMode.h"
#include "platform/DeviceIO.h"

namespace kolvex {
namespace {

void WriteToExclusiveDevice(const std::string& path, const std::string& stream) {
  ExclusiveDevice device(path.c_str());
  switch (device.Status()) {
    case ExclusiveDevice::State::Open:
      break;
    case ExclusiveDevice::State::Missing:
      throw KolvexError("ERROR: No existe el dispositivo " + path);
    case ExclusiveDevice::State::Busy:
      throw KolvexError("ERROR: El dispositivo " + path + " esta ocupado por otro programa");
    case ExclusiveDevice::State::Refused:
      throw KolvexError("ERROR: No se puede abrir el dispositivo " + path + " (" + device.Reason() +
                        ")");
  }
  device.PassBytesUntouched();
  if (!device.Write(stream.data(), stream.size()) || !device.Close())
    throw KolvexError("ERROR: No se pudo escribir en el dispositivo " + path);
}

}  // namespace

int ExportEscPos(const PageSource& pages, const ThermalHead& head, DotRaster& raster,
                 const std::string& path) {
  const std::string stream = EscPosDocument(pages, head, raster);
  // Making the stream may warn (ink past the head's width).
  RefuseWhenWarned("no se escribio " + path);
  if (IsDeviceName(path)) {
    WriteToExclusiveDevice(path, stream);
  } else {
    OutputFile file(path);
    if (!file.Append(stream.data(), stream.size()))
      throw KolvexError("ERROR: No se puede escribir el archivo " + path);
    file.Commit();
  }
  return static_cast<int>(pages.Count());
}

}  // namespace kolvex
