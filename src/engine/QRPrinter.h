#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "engine/PrinterChoice.h"

namespace kolvex {

struct PrinterList {
  std::vector<std::string> Names;  // in the system's order
  int DefaultIndex = -1;           // the system's default printer, -1 when none
  // Why there is no list: the print server or spooler could not be asked
  // ("ERROR: ..." naming it); empty when it answered, with printers or none.
  std::string Failure{};
};

// The engine's global printer: the list of installed printers, read at first
// need from the system services and again when a call asks (Refresh), and
// the current printer. A printer once listed keeps its place for the life of
// the process, since reports and the current choice hold positions.
class TQRPrinter {
 public:
  static TQRPrinter& Instance();

  const std::vector<std::string>& Printers();
  bool HasPrinters() { return !Printers().empty(); }
  // -1 selects the system's default printer; the choice says how the
  // printer was come to (the default's own way for -1 or an index past the list).
  void SelectPrinter(int index, PrinterChoice choice = {});
  // Position of the current printer in the list: the default's when none was chosen.
  int CurrentIndex();
  PrinterChoice CurrentChoice();
  int DefaultIndex();
  // Why the list is empty when the system could not be asked; else empty.
  // After a Refresh that could not ask, the reason although printers are known.
  const std::string& Failure();

  // Asks the system again (a server that was down, a queue added since):
  // the printers it now gives that were not listed come after the known
  // ones, and its default is the default. Once a call, never mid-call: a
  // reference from Printers() stays good until the next Refresh.
  void Refresh();
  // Refresh only when the last reading could not ask the system.
  void RefreshAfterFailure();

 private:
  void Load();
  void Read(unsigned generation);
  void Merge(PrinterList fresh);
  bool loaded_ = false;
  unsigned loadedFrom_ = 0;  // the services' generation the list was read from
  PrinterList list_;
  int selected_ = -1;
  PrinterChoice choice_;
  std::mutex mutex_;
};

}  // namespace kolvex
