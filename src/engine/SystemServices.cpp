/*
 * Routes the engine's requests to the operating system through one table of callbacks shared by
 * the whole process, and answers on its own when a slot is empty. The wrappers look the table up
 * again at each call, so an install takes effect from the next one. Only the generation counter is
 * atomic; the table has no lock, so an install must not overlap calls from other threads.
 */
#include "engine/SystemServices.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <utility>

#include "engine/PictureDecoderChecks.h"
#include "engine/TextEncoding.h"

namespace kolvex {
namespace {

// Built at the first call, so code that runs during static initialization can already use it.
SystemServices& Table() {
  static SystemServices table;
  return table;
}

std::atomic<unsigned> g_generation{0};

// Keeps the last two digits: 7 gives "07", 123 gives "23".
std::string TwoDigits(unsigned n) { return {char('0' + n / 10 % 10), char('0' + n % 10)}; }

std::string IsoDate(std::time_t t) {
  using namespace std::chrono;
  const year_month_day day{floor<days>(system_clock::from_time_t(t))};
  return std::to_string(static_cast<int>(day.year())) + "-" +
         TwoDigits(static_cast<unsigned>(day.month())) + "-" +
         TwoDigits(static_cast<unsigned>(day.day()));
}

std::string IsoTime(std::time_t t) {
  using namespace std::chrono;
  const auto moment = system_clock::from_time_t(t);
  // The floor rounds towards the past, so times before 1970 work too: -1 second gives 23:59.
  const hh_mm_ss time{floor<seconds>(moment - floor<days>(moment))};
  return TwoDigits(static_cast<unsigned>(time.hours().count())) + ":" +
         TwoDigits(static_cast<unsigned>(time.minutes().count()));
}

}  // namespace

const SystemServices& System() { return Table(); }

// Installing the returned table again restores the former services, and counts as one more
// install.
SystemServices InstallSystemServices(SystemServices services) {
  SystemServices previous = std::exchange(Table(), std::move(services));
  // Counted after the swap, so whoever sees the new number finds the new table.
  g_generation.fetch_add(1);
  return previous;
}

unsigned SystemServicesGeneration() { return g_generation.load(); }

void SystemDecodePicture(TPicture& picture) {
  if (System().DecodePicture) return System().DecodePicture(picture);
  const PictureShape shape = CheckPictureBytes(picture.Format, picture.Bytes);
  picture.Width = shape.Width;
  picture.Height = shape.Height;
}

bool SystemShowMessageBox(const std::string& text) {
  return System().ShowMessageBox && System().ShowMessageBox(text);
}

void SystemWriteStandardError(const std::string& bytes) {
  if (System().WriteStandardError) return System().WriteStandardError(bytes);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

PrinterList SystemPrinters() {
  return System().ListPrinters ? System().ListPrinters() : PrinterList{};
}

std::string SystemShortDate(std::time_t t) {
  return System().FormatShortDate ? System().FormatShortDate(t) : IsoDate(t);
}

std::string SystemShortTime(std::time_t t) {
  return System().FormatShortTime ? System().FormatShortTime(t) : IsoTime(t);
}

std::string SystemFileName(const std::string& hostName) {
  return System().FileName ? System().FileName(hostName) : FileNameAsUtf8(hostName);
}

std::unique_ptr<ScratchFile> SystemScratchFile() {
  return System().OpenScratchFile ? System().OpenScratchFile() : nullptr;
}

}  // namespace kolvex
