/*
 * Asks the spooler about one printer: its driver, port, state, settings and papers. All calls go
 * through the table that Spooler() returns, and only PrinterHandle checks that for null, so a
 * handle must be open before the rest is used. Variable-sized answers take two calls, one for the
 * size and one to fill a buffer of that size. Failure comes back as an empty value, not an
 * exception.
 */
#include "platform/win32/PrinterDriver.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/Spooler.h"

namespace kolvex {
namespace {

std::string PortOf(HANDLE printer) {
  DWORD needed = 0;
  Spooler()->GetPrinter(printer, 5, nullptr, 0, &needed);
  if (needed == 0) return {};
  // Whole records rather than bytes keep the buffer aligned; the + 1 covers the remainder. With
  // 20-byte records and 50 bytes needed, 50 / 20 + 1 gives 3 records, or 60 bytes.
  std::vector<PRINTER_INFO_5A> info(needed / sizeof(PRINTER_INFO_5A) + 1);
  if (!Spooler()->GetPrinter(printer, 5, reinterpret_cast<LPBYTE>(info.data()),
                             static_cast<DWORD>(info.size() * sizeof(PRINTER_INFO_5A)), &needed) ||
      !info[0].pPortName)
    return {};
  // The name points into info, so it is copied out before the buffer goes.
  return info[0].pPortName;
}

// The size DocumentProperties asks for, never less than the public fields.
std::size_t DevModeSize(const std::string& name, HANDLE printer) {
  std::string writable = name;
  const LONG size =
      Spooler()->DocumentProperties(nullptr, printer, writable.data(), nullptr, nullptr, 0);
  // Zero stands for failure. A buffer shorter than DEVMODEA would count as empty in DevMode.
  return size <= 0 ? 0 : std::max<std::size_t>(static_cast<std::size_t>(size), sizeof(DEVMODEA));
}

}  // namespace

// The printer's level 2 facts, the strings after them; empty when the spooler gives none.
std::vector<PRINTER_INFO_2A> Level2(HANDLE printer) {
  DWORD needed = 0;
  Spooler()->GetPrinter(printer, 2, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<PRINTER_INFO_2A> info(needed / sizeof(PRINTER_INFO_2A) + 1);
  if (!Spooler()->GetPrinter(printer, 2, reinterpret_cast<LPBYTE>(info.data()),
                             static_cast<DWORD>(info.size() * sizeof(PRINTER_INFO_2A)), &needed))
    return {};
  // The string pointers aim into this same buffer, so a caller must keep the vector while it reads
  // them.
  return info;
}

std::string DriverName(HANDLE printer) {
  const std::vector<PRINTER_INFO_2A> info = Level2(printer);
  if (info.empty() || !info[0].pDriverName) return {};
  return info[0].pDriverName;
}

std::string PrinterHeldBy(HANDLE printer) {
  const std::vector<PRINTER_INFO_2A> info = Level2(printer);
  // A spooler that gives no facts reads the same as a ready printer.
  if (info.empty()) return {};
  struct Held {
    DWORD flag;
    const char* text;
  };
  // Status is a set of bits, so several rows can match, and table order is text order: paused and
  // out of paper gives "detenida, sin papel".
  static constexpr Held kStatuses[] = {
      {PRINTER_STATUS_PAUSED, "detenida"},
      {PRINTER_STATUS_PENDING_DELETION, "se esta borrando"},
      {PRINTER_STATUS_OFFLINE, "sin conexion"},
      {PRINTER_STATUS_NOT_AVAILABLE, "no disponible"},
      {PRINTER_STATUS_ERROR, "en error"},
      {PRINTER_STATUS_PAPER_OUT, "sin papel"},
      {PRINTER_STATUS_PAPER_JAM, "papel atascado"},
      {PRINTER_STATUS_PAPER_PROBLEM, "problema de papel"},
      {PRINTER_STATUS_DOOR_OPEN, "tapa abierta"},
      {PRINTER_STATUS_NO_TONER, "sin tinta"},
      {PRINTER_STATUS_OUTPUT_BIN_FULL, "bandeja de salida llena"},
      {PRINTER_STATUS_USER_INTERVENTION, "espera al usuario"},
  };
  std::string held;
  const auto add = [&held](const char* text) {
    held += (held.empty() ? "" : ", ") + std::string(text);
  };
  for (const Held& status : kStatuses)
    if (info[0].Status & status.flag) add(status.text);
  // This flag is in Attributes, not Status, so the table cannot cover it.
  if (info[0].Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) add("trabaja sin conexion");
  return held;
}

bool IsGenericTextDriver(const std::string& driverName) {
  return _stricmp(driverName.c_str(), "Generic / Text Only") == 0;
}

PrinterHandle::PrinterHandle(const std::string& name) {
  // Every other function here takes the handle, so none runs without the spooler.
  if (!Spooler()) {
    // Callers see a null get() and read GetLastError for the reason, so one is set here too.
    SetLastError(ERROR_MOD_NOT_FOUND);
    return;
  }
  std::string writable = name;
  // Null after a failure keeps the destructor from closing a handle that was never opened.
  if (!Spooler()->OpenPrinter(writable.data(), &handle_, nullptr)) handle_ = nullptr;
}

PrinterHandle::~PrinterHandle() {
  if (handle_) Spooler()->ClosePrinter(handle_);
}

DevMode DefaultDevMode(const std::string& name, HANDLE printer) {
  const std::size_t size = DevModeSize(name, printer);
  if (size == 0) return {};
  std::vector<unsigned char> bytes(size);
  std::string writable = name;
  if (Spooler()->DocumentProperties(nullptr, printer, writable.data(),
                                    reinterpret_cast<DEVMODEA*>(bytes.data()), nullptr,
                                    DM_OUT_BUFFER) != IDOK)
    return {};
  return DevMode(std::move(bytes));
}

DevMode MergedDevMode(const std::string& name, HANDLE printer, const DevMode& wanted) {
  const std::size_t size = DevModeSize(name, printer);
  // An empty wanted has no DEVMODEA to pass as input.
  if (size == 0 || wanted.empty()) return {};
  std::vector<unsigned char> bytes(size);
  // The driver reads the input as long as its own dmSize and dmDriverExtra say.
  DevMode input = wanted;
  std::string writable = name;
  if (Spooler()->DocumentProperties(nullptr, printer, writable.data(),
                                    reinterpret_cast<DEVMODEA*>(bytes.data()), input.get(),
                                    DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK)
    return {};
  return DevMode(std::move(bytes));
}

std::vector<DriverPaper> DriverPapers(const std::string& name, HANDLE printer) {
  const std::string port = PortOf(printer);
  const char* portName = port.empty() ? nullptr : port.c_str();
  // Without an output buffer the call returns the number of papers, negative on failure.
  const int count =
      Spooler()->DeviceCapabilities(name.c_str(), portName, DC_PAPERS, nullptr, nullptr);
  if (count <= 0) return {};
  std::vector<WORD> codes(static_cast<std::size_t>(count));
  // Runs parallel to codes: entry i of both is the same paper. Both calls must return count again,
  // or the pairs could not be relied on.
  std::vector<POINT> sizes(static_cast<std::size_t>(count));
  if (Spooler()->DeviceCapabilities(name.c_str(), portName, DC_PAPERS,
                                    reinterpret_cast<LPSTR>(codes.data()), nullptr) != count ||
      Spooler()->DeviceCapabilities(name.c_str(), portName, DC_PAPERSIZE,
                                    reinterpret_cast<LPSTR>(sizes.data()), nullptr) != count)
    return {};
  std::vector<DriverPaper> papers;
  // Papers without a positive size are left out, so the result can be shorter than count: sizes
  // 2100 x 2970 and 0 x 0 give one paper.
  for (int i = 0; i < count; ++i)
    if (sizes[i].x > 0 && sizes[i].y > 0) papers.push_back({codes[i], sizes[i].x, sizes[i].y});
  return papers;
}

}  // namespace kolvex
