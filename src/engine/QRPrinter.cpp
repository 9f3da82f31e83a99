#include "engine/QRPrinter.h"

#include "platform/Printers.h"

namespace kolvex {

TQRPrinter& TQRPrinter::Instance() {
  static TQRPrinter printer;
  return printer;
}

void TQRPrinter::Load() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (loaded_) return;
  list_ = source_ ? source_() : ListSystemPrinters();
  loaded_ = true;
}

const std::vector<std::string>& TQRPrinter::Printers() {
  Load();
  return list_.Names;
}

void TQRPrinter::SelectPrinter(int index) {
  Load();
  selected_ = (index >= 0 && index < static_cast<int>(list_.Names.size())) ? index : -1;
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

int TQRPrinter::CurrentIndex() { return selected_ >= 0 ? selected_ : DefaultIndex(); }

void TQRPrinter::SetSourceForTesting(std::function<PrinterList()> source) {
  std::lock_guard<std::mutex> lock(mutex_);
  source_ = std::move(source);
  loaded_ = false;
  selected_ = -1;
}

}  // namespace kolvex
