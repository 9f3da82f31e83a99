#include "platform/SystemSettings.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win32/DefaultPrinter.h"
#include "platform/win32/LibraryText.h"

namespace kolvex {
namespace {

class PrinterHandle {
 public:
  explicit PrinterHandle(std::string& name) {
    if (!OpenPrinterA(name.data(), &handle_, nullptr)) handle_ = nullptr;
  }
  ~PrinterHandle() {
    if (handle_) ClosePrinter(handle_);
  }
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

std::optional<DEVMODEA> DefaultDevMode(std::string& name, HANDLE printer) {
  LONG size = DocumentPropertiesA(nullptr, printer, name.data(), nullptr, nullptr, 0);
  if (size <= 0) return std::nullopt;
  // The driver's private part follows the public fields; only those are read.
  std::vector<unsigned char> buffer(std::max<std::size_t>(size, sizeof(DEVMODEA)));
  auto* devMode = reinterpret_cast<DEVMODEA*>(buffer.data());
  if (DocumentPropertiesA(nullptr, printer, name.data(), devMode, nullptr, DM_OUT_BUFFER) != IDOK)
    return std::nullopt;
  DEVMODEA result{};
  std::memcpy(&result, buffer.data(), std::min<std::size_t>(size, sizeof result));
  return result;
}

std::string PortOf(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterA(printer, 5, nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<PRINTER_INFO_5A> info(needed / sizeof(PRINTER_INFO_5A) + 1);
  if (!GetPrinterA(printer, 5, reinterpret_cast<LPBYTE>(info.data()),
                   static_cast<DWORD>(info.size() * sizeof(PRINTER_INFO_5A)), &needed) ||
      !info[0].pPortName)
    return {};
  return info[0].pPortName;
}

// The size that the driver gives a paper code, for codes the engine has no name for.
std::optional<DefaultPaper> DriverPaper(const std::string& name, HANDLE printer, short code) {
  const std::string port = PortOf(printer);
  const char* portName = port.empty() ? nullptr : port.c_str();
  const int count = DeviceCapabilitiesA(name.c_str(), portName, DC_PAPERS, nullptr, nullptr);
  if (count <= 0) return std::nullopt;
  std::vector<WORD> codes(count);
  std::vector<POINT> sizes(count);
  if (DeviceCapabilitiesA(name.c_str(), portName, DC_PAPERS, reinterpret_cast<LPSTR>(codes.data()),
                          nullptr) != count ||
      DeviceCapabilitiesA(name.c_str(), portName, DC_PAPERSIZE,
                          reinterpret_cast<LPSTR>(sizes.data()), nullptr) != count)
    return std::nullopt;
  for (int i = 0; i < count; ++i) {
    if (codes[i] != static_cast<WORD>(code) || sizes[i].x <= 0 || sizes[i].y <= 0) continue;
    return DefaultPaper{TQRPaperSize::Custom, sizes[i].x / 10.0, sizes[i].y / 10.0};
  }
  return std::nullopt;
}

std::optional<DefaultPaper> PaperOf(const DEVMODEA& devMode, const std::string& name,
                                    HANDLE printer) {
  const short code = (devMode.dmFields & DM_PAPERSIZE) ? devMode.dmPaperSize : 0;
  const auto size = static_cast<TQRPaperSize>(code);
  if (code > 0 && DimensionsOf(size)) return DefaultPaper{size};
  // A user-defined paper carries its size, in tenths of a millimetre.
  const DWORD both = DM_PAPERWIDTH | DM_PAPERLENGTH;
  if ((devMode.dmFields & both) == both && devMode.dmPaperWidth > 0 && devMode.dmPaperLength > 0)
    return DefaultPaper{TQRPaperSize::Custom, devMode.dmPaperWidth / 10.0,
                        devMode.dmPaperLength / 10.0};
  if (code > 0) return DriverPaper(name, printer, code);
  return std::nullopt;
}

// The local time of t as the system shows it, daylight saving of that date included.
std::optional<SYSTEMTIME> LocalTimeOf(std::time_t t) {
  constexpr long long kSecondsFrom1601To1970 = 11644473600LL;
  const long long seconds = static_cast<long long>(t) + kSecondsFrom1601To1970;
  if (seconds < 0 || seconds > 0x7FFFFFFFFFFFFFFFLL / 10000000LL) return std::nullopt;
  const unsigned long long ticks = static_cast<unsigned long long>(seconds) * 10000000ULL;
  FILETIME fileTime{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{}, local{};
  if (!FileTimeToSystemTime(&fileTime, &utc)) return std::nullopt;
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return std::nullopt;
  return local;
}

template <class Format>
std::string FormatLocal(std::time_t t, Format format) {
  const auto local = LocalTimeOf(t);
  if (!local) return {};
  const int length = format(&*local, nullptr, 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  if (format(&*local, text.data(), length) <= 0) return {};
  text.resize(static_cast<std::size_t>(length - 1));  // the count includes the final zero
  return LibraryFromWide(text);
}

}  // namespace

bool UsesUSMeasurement() {
  char value[4] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, value, sizeof value) <= 0) return false;
  return value[0] == '1';
}

std::optional<DefaultPaper> DefaultPrinterPaper() {
  std::string name = DefaultPrinterName();
  if (name.empty()) return std::nullopt;
  PrinterHandle printer(name);
  if (!printer.get()) return std::nullopt;
  const auto devMode = DefaultDevMode(name, printer.get());
  if (!devMode) return std::nullopt;
  return PaperOf(*devMode, name, printer.get());
}

std::string FormatShortDate(std::time_t t) {
  return FormatLocal(t, [](const SYSTEMTIME* time, wchar_t* out, int size) {
    return GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, time, nullptr, out, size);
  });
}

std::string FormatShortTime(std::time_t t) {
  return FormatLocal(t, [](const SYSTEMTIME* time, wchar_t* out, int size) {
    return GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, time, nullptr, out, size);
  });
}

}  // namespace kolvex
