#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kolvex {

// An open printer of the spooler, closed with its owner; null when it cannot be opened.
class PrinterHandle {
 public:
  explicit PrinterHandle(const std::string& name);
  ~PrinterHandle();
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// The name of the printer's driver; empty when the spooler gives none.
std::string DriverName(HANDLE printer);

// What keeps the printer from printing now, as the spooler's status says
// ("detenida", "sin papel", "sin conexion"...); empty when it is ready.
std::string PrinterHeldBy(HANDLE printer);

// The system's generic text-only driver passes bytes on untouched: a
// receipt printer set up with it takes ESC/POS as it is.
bool IsGenericTextDriver(const std::string& driverName);

// A whole DEVMODE: the public fields and the driver's private part after them.
class DevMode {
 public:
  DevMode() = default;
  explicit DevMode(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  bool empty() const { return bytes_.size() < sizeof(DEVMODEA); }
  DEVMODEA* get() { return empty() ? nullptr : reinterpret_cast<DEVMODEA*>(bytes_.data()); }
  const DEVMODEA* get() const {
    return empty() ? nullptr : reinterpret_cast<const DEVMODEA*>(bytes_.data());
  }

 private:
  std::vector<unsigned char> bytes_;
};

// The printer's default settings; empty when the driver gives none.
DevMode DefaultDevMode(const std::string& name, HANDLE printer);

// The driver's own merge of the settings asked for with its defaults, as a
// print would get them; empty when it refuses them.
DevMode MergedDevMode(const std::string& name, HANDLE printer, const DevMode& wanted);

// A paper the driver lists, by its code, in tenths of a millimetre.
struct DriverPaper {
  WORD Code = 0;
  long Width = 0, Length = 0;
};
std::vector<DriverPaper> DriverPapers(const std::string& name, HANDLE printer);

}  // namespace kolvex
