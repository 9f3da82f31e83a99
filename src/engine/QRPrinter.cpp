#include "engine/QRPrinter.h"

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
  if (loaded_) {  // another system's list: the old choice means nothing there
    selected_ = -1;
    choice_ = {};
  }
  list_ = SystemPrinters();
  loaded_ = true;
  loadedFrom_ = generation;
}

const std::vector<std::string>& TQRPrinter::Printers() {
  Load();
  return list_.Names;
}

void TQRPrinter::SelectPrinter(int index, PrinterChoice choice) {
  Load();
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
