#pragma once
#include <cups/cups.h>

#include <string>

namespace kolvex {

// What keeps a queue from printing now, as its listing says (printer-state,
// printer-is-accepting-jobs, printer-state-reasons): "detenida", "no acepta
// trabajos", "informa media-empty"...; empty when it is ready. A receipt sent
// there would wait in the queue with nobody told.
std::string QueueHeldBy(const cups_dest_t& dest);

}  // namespace kolvex
