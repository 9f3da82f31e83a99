/*
 * Keeps one process-wide list of printers and the current selection, held as a position in that
 * list. The getters and SelectPrinter go through Load, which reads the system's list at first use
 * and again when the services' generation changes. Within one generation Refresh merges a new
 * reading instead, so positions already handed out keep their meaning.
 */
#include "engine/QRPrinter.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/SystemServices.h"

namespace kolvex {

TQRPrinter& TQRPrinter::Instance() {
  static TQRPrinter printer;
  return printer;
}

void TQRPrinter::Load() {
  std::lock_guard<std::mutex> lock(mutex_);
  const unsigned generation = SystemServicesGeneration();
  if (loaded_ && loadedFrom_ == generation) return;
  Read(generation);
}

// The caller holds mutex_, which is not recursive, so this must not lock it.
void TQRPrinter::Read(unsigned generation) {
  if (loaded_) {  // another system's list: the old choice means nothing there
    selected_ = -1;
    choice_ = {};
  }
  list_ = SystemPrinters();
  loaded_ = true;
  loadedFrom_ = generation;
}

void TQRPrinter::Refresh() {
  std::lock_guard<std::mutex> lock(mutex_);
  const unsigned generation = SystemServicesGeneration();
  if (!loaded_ || loadedFrom_ != generation) return Read(generation);
  Merge(SystemPrinters());
}

// The inner block releases mutex_ before Refresh locks it again; one scope for both would
// deadlock.
void TQRPrinter::RefreshAfterFailure() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (loaded_ && loadedFrom_ == SystemServicesGeneration() && list_.Failure.empty()) return;
  }
  Refresh();
}

void TQRPrinter::Merge(PrinterList fresh) {
  list_.Failure = std::move(fresh.Failure);
  if (!list_.Failure.empty()) return;  // what was known stays offered
  const auto known = [this](const std::string& name) {
    return std::find(list_.Names.begin(), list_.Names.end(), name) - list_.Names.begin();
  };
  // Copied before the loop below moves names out of fresh.
  const std::string defaultName =
      fresh.DefaultIndex >= 0 && fresh.DefaultIndex < static_cast<int>(fresh.Names.size())
          ? fresh.Names[static_cast<std::size_t>(fresh.DefaultIndex)]
          : std::string();
  for (std::string& name : fresh.Names)
    if (known(name) == static_cast<std::ptrdiff_t>(list_.Names.size()))
      list_.Names.push_back(std::move(name));
  // Looked up again by name, as positions differ: known A, B and fresh C, B with default 0 give A,
  // B, C and default 2.
  list_.DefaultIndex = defaultName.empty() ? -1 : static_cast<int>(known(defaultName));
}

const std::vector<std::string>& TQRPrinter::Printers() {
  Load();
  return list_.Names;
}

void TQRPrinter::SelectPrinter(int index, PrinterChoice choice) {
  Load();
  // An index outside the list becomes -1, yet an Unmatched choice is kept with its mask.
  selected_ = (index >= 0 && index < static_cast<int>(list_.Names.size())) ? index : -1;
  // A named printer that is not in the list is no choice.
  if (selected_ < 0 && choice.Named()) choice = {};
  choice_ = std::move(choice);
}

PrinterChoice TQRPrinter::CurrentChoice() {
  Load();
  return choice_;
}

int TQRPrinter::DefaultIndex() {
  Load();
  if (list_.DefaultIndex >= 0 && list_.DefaultIndex < static_cast<int>(list_.Names.size()))
    return list_.DefaultIndex;
  // Without a usable system default the first printer stands in.
  return list_.Names.empty() ? -1 : 0;
}

const std::string& TQRPrinter::Failure() {
  Load();
  return list_.Failure;
}

int TQRPrinter::CurrentIndex() {
  Load();
  return selected_ >= 0 ? selected_ : DefaultIndex();
}

}  // namespace kolvex
