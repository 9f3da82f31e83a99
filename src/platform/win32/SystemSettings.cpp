/*
 * Answers questions about the user's Windows settings: the measurement system, the default
 * printer's paper, and a time written as a short date or short time. The paper query goes from
 * printer name to handle to DEVMODE and gives nullopt at the first step that yields nothing. The
 * two formatters share one conversion to local time and one way of sizing the buffer, and give an
 * empty string on failure. No state is kept here between calls.
 */
#include "platform/SystemSettings.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win32/DefaultPrinter.h"
#include "platform/win32/LibraryText.h"
#include "platform/win32/PrinterDriver.h"

namespace kolvex {
namespace {

// The size that the driver gives a paper code, for codes the engine has no name for.
std::optional<DefaultPaper> DriverPaperOf(const std::string& name, HANDLE printer, short code) {
  for (const DriverPaper& paper : DriverPapers(name, printer))
    if (paper.Code == static_cast<WORD>(code))
      return DefaultPaper{TQRPaperSize::Custom, paper.Width / 10.0, paper.Length / 10.0};
  return std::nullopt;
}

// Tries three sources in order: a paper code the engine has dimensions for, the width and length
// in the DEVMODE itself, then the driver's list of papers. Without DM_PAPERSIZE the code counts as
// 0, which skips the first and the last.
std::optional<DefaultPaper> PaperOf(const DEVMODEA& devMode, const std::string& name,
                                    HANDLE printer) {
  const short code = (devMode.dmFields & DM_PAPERSIZE) ? devMode.dmPaperSize : 0;
  const auto size = static_cast<TQRPaperSize>(code);
  if (code > 0 && DimensionsOf(size)) return DefaultPaper{size};
  // A user-defined paper carries its size, in tenths of a millimetre.
  const DWORD both = DM_PAPERWIDTH | DM_PAPERLENGTH;
  // Both fields must be flagged and positive, since half a size is no paper: 800 by 2970 gives
  // 80.0 by 297.0 mm.
  if ((devMode.dmFields & both) == both && devMode.dmPaperWidth > 0 && devMode.dmPaperLength > 0)
    return DefaultPaper{TQRPaperSize::Custom, devMode.dmPaperWidth / 10.0,
                        devMode.dmPaperLength / 10.0};
  if (code > 0) return DriverPaperOf(name, printer, code);
  return std::nullopt;
}

// The local time of t as the system shows it, daylight saving of that date included.
std::optional<SYSTEMTIME> LocalTimeOf(std::time_t t) {
  constexpr long long kSecondsFrom1601To1970 = 11644473600LL;
  const long long seconds = static_cast<long long>(t) + kSecondsFrom1601To1970;
  // Checked before the multiplication, so that the ticks stay within 63 bits. A t of 0 becomes
  // 11644473600 seconds, while times before 1601 are refused.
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
  // The first call, with no buffer, asks for the length; the second fills it. For "14/03/2025" the
  // length is 11, and the text is cut back to 10.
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
  // The answer is a digit as text, "1" for the US system. A failed query counts as metric.
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, value, sizeof value) <= 0) return false;
  return value[0] == '1';
}

std::optional<DefaultPaper> DefaultPrinterPaper() {
  const std::string name = DefaultPrinterName();
  if (name.empty()) return std::nullopt;
  PrinterHandle printer(name);
  if (!printer.get()) return std::nullopt;
  const DevMode devMode = DefaultDevMode(name, printer.get());
  if (devMode.empty()) return std::nullopt;
  return PaperOf(*devMode.get(), name, printer.get());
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
