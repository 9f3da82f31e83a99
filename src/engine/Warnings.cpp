/*
 * Collects the warnings of a call in one process-wide list behind a mutex, with a plain count for
 * those past the cap. Two atomic flags mirror the list's state, so that clearing an empty list and
 * asking whether another line is wanted take no lock. The flags are written only under the mutex,
 * together with the list they describe.
 */
#include "engine/Warnings.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/EscapedText.h"
#include "engine/TextEncoding.h"

namespace kolvex {
namespace {

constexpr std::string_view kPrefix = "AVISO: ";
constexpr std::size_t kValueCharacters = 40;

struct Collector {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::size_t more = 0;
};

Collector& State() {
  static Collector collector;
  return collector;
}

// Every export clears the warnings: with none kept that costs no lock.
std::atomic<bool> g_any{false};
// Read without the lock by WarningWanted; written under it.
std::atomic<bool> g_full{false};

}  // namespace

void AddWarning(std::string_view given) {
  // One warning, one line, whatever the names and values in it hold.
  const std::string text = EscapedControls(given);
  Collector& c = State();
  std::lock_guard<std::mutex> lock(c.mutex);
  g_any.store(true);
  // The cap is tested before the search for duplicates, so once the list is full even a repeat of
  // a kept line adds to the count.
  if (c.lines.size() >= kMaxWarnings) {
    ++c.more;
    return;
  }
  // Kept lines carry the prefix and the new text does not, so the comparison skips it.
  for (const std::string& line : c.lines)
    if (std::string_view(line).substr(kPrefix.size()) == text) return;
  std::string line;
  line.reserve(kPrefix.size() + text.size());
  line.append(kPrefix).append(text);
  c.lines.push_back(std::move(line));
  if (c.lines.size() >= kMaxWarnings) g_full.store(true);
}

// An outdated answer does no harm: AddWarning tests the cap again under the lock.
bool WarningWanted() { return !g_full.load(std::memory_order_relaxed); }

void CountWarning() {
  Collector& c = State();
  std::lock_guard<std::mutex> lock(c.mutex);
  g_any.store(true);
  ++c.more;
}

void ClearWarnings() {
  if (!g_any.load(std::memory_order_relaxed)) return;
  Collector& c = State();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.lines.clear();
  c.more = 0;
  g_full.store(false);
  g_any.store(false);
}

std::size_t WarningCount() {
  Collector& c = State();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.lines.size() + c.more;
}

// AddWarning and CountWarning each take the mutex, which is not recursive, so this function locks
// it only after the loop.
void AddWarnings(const WarningList& warnings) {
  for (const std::string& line : warnings.Lines) {
    if (WarningWanted())
      AddWarning(line);
    else
      CountWarning();
  }
  if (warnings.More == 0) return;
  Collector& c = State();
  std::lock_guard<std::mutex> lock(c.mutex);
  g_any.store(true);
  c.more += warnings.More;
}

std::string WarningsText() {
  Collector& c = State();
  std::lock_guard<std::mutex> lock(c.mutex);
  std::string text;
  for (const std::string& line : c.lines) text.append(line).push_back('\n');
  if (c.more > 0)
    text.append(kPrefix).append(
        "y " + std::to_string(c.more) +
        (c.more == 1 ? " aviso mas no guardado\n" : " avisos mas no guardados\n"));
  return text;
}

std::string WarningValue(std::string_view value) {
  const bool utf8 = CurrentCodePage() == 65001;
  std::size_t end = 0;
  for (std::size_t characters = 0; end < value.size() && characters < kValueCharacters;
       ++characters) {
    ++end;
    // Continuation bytes stay with their lead byte, so the cut never splits a character: C3 A1
    // counts as one. In other code pages each byte counts as one.
    while (utf8 && end < value.size() && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80)
      ++end;
  }
  std::string shown = Escaped(value.substr(0, end));
  if (end < value.size()) shown += "...";
  return shown;
}

}  // namespace kolvex
