/*
 * Keeps one process-wide flag and, while it is set, turns warnings or an unmatched printer mask
 * into a KolvexError. Both checks return quietly when the flag is off, so callers need not test it
 * first.
 */
#include "lib/StrictMode.h"

#include <atomic>

#include "engine/KolvexError.h"
#include "engine/QuickRep.h"
#include "engine/Warnings.h"

namespace kolvex {
namespace {

// Read by a preview's commands on the window's thread.
std::atomic<bool> g_strict{false};

}  // namespace

bool StrictMode() { return g_strict.load(std::memory_order_relaxed); }

// The exchange reads and writes in one step, so two threads switching at once each get the value
// they replaced.
bool SelectStrictMode(bool on) { return g_strict.exchange(on); }

void RefuseWhenWarned(const std::string& undone) {
  if (!StrictMode()) return;
  const std::size_t count = WarningCount();
  if (count == 0) return;
  throw KolvexError("ERROR: Modo estricto: " + std::to_string(count) +
                    (count == 1 ? " aviso" : " avisos") + ", " + undone +
                    " (LastWarnings dice cuales)");
}

void RefuseUnmatchedPrinter(const TQRPrinterSettings& settings) {
  if (!StrictMode() || settings.UnmatchedMask().empty()) return;
  throw KolvexError("ERROR: Modo estricto: ninguna impresora responde a la mascara \"" +
                    settings.UnmatchedMask() + "\", no se imprimio nada");
}

}  // namespace kolvex
