/*
 * Asks CUPS for its destinations and returns their names with the default's index. A failure to
 * connect or to get an answer comes back as text in Failure, with no names added.
 */
#include "platform/Printers.h"

#include <string>

#include "platform/posix/CupsConnection.h"

namespace kolvex {

PrinterList ListSystemPrinters() {
  PrinterList list;
  const CupsConnection cups;
  if (!cups) {
    list.Failure = "ERROR: No se puede conectar con el servidor de impresion " + CupsServerShown();
    return list;
  }
  const CupsDestinations dests(cups);
  // No destinations with a "not found" status means no printers are installed, which is an empty
  // list and not a failure.
  if (cups.GaveUp() || (dests.size() == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE &&
                        cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)) {
    // Its text says little for a time-out ("Success"): the server is named instead.
    list.Failure = CupsServerSilent();
    return list;
  }
  for (int i = 0; i < dests.size(); ++i) {
    std::string name = dests[i].name;
    if (dests[i].instance) name += std::string("/") + dests[i].instance;
    list.Names.push_back(std::move(name));
  }
  list.DefaultIndex = dests.DefaultIndex();
  return list;
}

}  // namespace kolvex
