#include "platform/Printers.h"

#include <optional>
#include <string>

#include "platform/win32/DefaultPrinter.h"
#include "platform/win32/Spooler.h"

namespace kolvex {
namespace {

constexpr DWORD kWhich = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;

// The printer names at one information level; none when the system refuses
// that level. The buffer is typed so that the records are aligned.
template <class Info>
std::optional<std::vector<std::string>> NamesAtLevel(const SpoolerApi& spooler, DWORD level) {
  std::vector<Info> buffer(1);
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD needed = 0, returned = 0;
    const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(Info));
    if (spooler.EnumPrinters(kWhich, nullptr, level, reinterpret_cast<LPBYTE>(buffer.data()), bytes,
                             &needed, &returned)) {
      std::vector<std::string> names;
      names.reserve(returned);
      for (DWORD i = 0; i < returned; ++i)
        if (buffer[i].pPrinterName) names.emplace_back(buffer[i].pPrinterName);
      return names;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return std::nullopt;
    // A printer installed between the two calls makes the next one ask for more.
    buffer.resize(needed / sizeof(Info) + 1);
  }
  return std::nullopt;
}

int IndexOf(const std::vector<std::string>& names, const std::string& name) {
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  // The spooler compares printer names without regard to case.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (lstrcmpiA(names[i].c_str(), name.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

PrinterList ListSystemPrinters() {
  PrinterList list;
  const SpoolerApi* spooler = Spooler();
  if (!spooler) {
    list.Failure = SpoolerMissingText();
    return list;
  }
  // Level 4 asks the spooler for names only; level 2 is the fallback that every spooler has.
  auto names = NamesAtLevel<PRINTER_INFO_4A>(*spooler, 4);
  if (!names) names = NamesAtLevel<PRINTER_INFO_2A>(*spooler, 2);
  if (!names) {
    list.Failure = "ERROR: No se puede consultar el servicio de impresion (error " +
                   std::to_string(GetLastError()) + ")";
    return list;
  }
  list.Names = std::move(*names);
  list.DefaultIndex = IndexOf(list.Names, DefaultPrinterName());
  return list;
}

}  // namespace kolvex
