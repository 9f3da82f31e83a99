#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/Picture.h"
#include "engine/QRPrinter.h"

namespace kolvex {

// An unnamed temporary file that the system removes when it is closed, or
// when the process ends: where the pages of a long document wait. Each
// failure, a full disk among them, throws KolvexError naming the file's
// folder and the system's reason.
class ScratchFile {
 public:
  virtual ~ScratchFile() = default;
  // Writes every byte from offset on; after a failure the same bytes may be
  // written there again.
  virtual void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) = 0;
  // Reads exactly bytes.size() bytes from offset, which WriteAt wrote before.
  virtual void ReadAt(uint64_t offset, std::span<uint8_t> bytes) = 0;
};

// What the engine needs of the operating system, as one table: the library
// installs the system's at load, tests install fakes. A service left empty
// falls back to what the engine can do on its own (no screen, the C library's
// standard error, no printers, pictures checked but not decoded, ISO dates in
// UTC, no scratch files).
struct SystemServices {
  // Checks that the bytes are a whole picture and fills in its size; throws KolvexError.
  std::function<void(TPicture& picture)> DecodePicture;
  // A modal box with an OK button; false, at once, when there is no screen.
  std::function<bool(const std::string& text)> ShowMessageBox;
  // The bytes on the host's standard error, as the host still has it; never
  // blocks for long nor raises a signal.
  std::function<void(const std::string& bytes)> WriteStandardError;
  // The installed printers, in the system's order.
  std::function<PrinterList()> ListPrinters;
  // The user's short date and time formats, in the library's code page.
  std::function<std::string(std::time_t t)> FormatShortDate;
  std::function<std::string(std::time_t t)> FormatShortTime;
  // A new scratch file; throws KolvexError when none can be made.
  std::function<std::unique_ptr<ScratchFile>()> OpenScratchFile;
  // A file name the host gave, in the library's code page, as the system's
  // file calls take it; throws KolvexError naming a name it cannot take.
  std::function<std::string(const std::string& hostName)> FileName;
};

// The installed table. Install before any report runs: a run in progress
// keeps reading the table it started with only if nobody replaces it.
const SystemServices& System();

// Installs the table and returns the one it replaces. The printer list is
// read again from the new table at its next use.
SystemServices InstallSystemServices(SystemServices services);

// Each call the services above make, with the fallback for an empty one.
void SystemDecodePicture(TPicture& picture);
bool SystemShowMessageBox(const std::string& text);
void SystemWriteStandardError(const std::string& bytes);
PrinterList SystemPrinters();
std::string SystemShortDate(std::time_t t);
std::string SystemShortTime(std::time_t t);
// Null when the system offers no scratch file: what would go there stays in memory.
std::unique_ptr<ScratchFile> SystemScratchFile();

// Empty: the name as UTF-8 (FileNameAsUtf8).
std::string SystemFileName(const std::string& hostName);
// Changes with every install; the printer list compares it to know it is stale.
unsigned SystemServicesGeneration();

}  // namespace kolvex
