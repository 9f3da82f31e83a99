#include "lib/EscPosOutput.h"

#include <vector>

#include "base/KolvexError.h"
#include "base/OutputFile.h"
#include "lib/DeviceErrors.h"
#include "lib/StrictMode.h"
#include "platform/DeviceIO.h"

namespace kolvex {
namespace {

// Each page goes as one write, so that a printer that stops taking data is
// reported by the pages it took whole; a page it stopped in is named, since
// what it took of it cannot be called back.
void WriteToExclusiveDevice(const std::string& path, const std::string& stream,
                            const std::vector<std::size_t>& pageEnds, int stallMilliseconds) {
  ExclusiveDevice device(path.c_str());
  if (device.Status() != ExclusiveDevice::State::Open)
    throw KolvexError(DeviceOpenError(device, path));
  device.PassBytesUntouched();
  std::size_t begin = 0, whole = 0;
  bool written = true;
  for (const std::size_t end : pageEnds) {
    written = device.Write(stream.data() + begin, end - begin, stallMilliseconds);
    if (!written) break;
    begin = end;
    ++whole;
  }
  const bool closed = device.Close();
  if (device.Stalled()) {
    // The wait for the last bytes to go out may be what gave up.
    if (written && whole > 0) --whole;
    std::string text = DeviceStallError(path, stallMilliseconds) + "; se enviaron enteras " +
                       std::to_string(whole) + " de " + std::to_string(pageEnds.size()) +
                       " paginas";
    if (device.Taken() > (whole > 0 ? pageEnds[whole - 1] : 0))
      text += ", la pagina " + std::to_string(whole + 1) + " quedo a medias";
    throw KolvexError(text);
  }
  if (!written || !closed) throw KolvexError(DeviceWriteError(device, path));
}

}  // namespace

int ExportEscPos(const PageSource& pages, const ThermalHead& head, DotRaster& raster,
                 const std::string& path, int stallMilliseconds) {
  std::vector<std::size_t> pageEnds;
  const std::string stream = EscPosDocument(pages, head, raster, &pageEnds);
  // Making the stream may warn (ink past the head's width).
  RefuseWhenWarned("no se escribio " + path);
  if (IsDeviceName(path)) {
    WriteToExclusiveDevice(path, stream, pageEnds, stallMilliseconds);
  } else {
    OutputFile file(path);
    if (!file.Append(stream.data(), stream.size()))
      throw KolvexError("ERROR: No se puede escribir el archivo " + path);
    file.Commit();
  }
  return static_cast<int>(pages.Count());
}

}  // namespace kolvex
