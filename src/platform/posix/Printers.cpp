#include "platform/Printers.h"

#include "platform/posix/CupsConnection.h"

namespace kolvex {

PrinterList ListSystemPrinters() {
  PrinterList list;
  const CupsConnection cups;
  const CupsDestinations dests(cups);
  for (int i = 0; i < dests.size(); ++i) {
    std::string name = dests[i].name;
    if (dests[i].instance) name += std::string("/") + dests[i].instance;
    list.Names.push_back(std::move(name));
  }
  list.DefaultIndex = dests.DefaultIndex();
  return list;
}

}  // namespace kolvex
