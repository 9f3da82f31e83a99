#pragma once
#include <cstdint>
#include <string>

namespace kolvex {

// How a report's printer came to be. Named: a mask (IMPRESORA, SetPrinter)
// found it, or the user picked it in a print window. Default: nothing named
// one. Unmatched: a mask found none, and the system's default stands in.
// A stream made for one kind of printer (ESC/POS) goes to a printer with a
// driver only when it was named; whatever checks a mask that found nothing
// reads it here.
struct PrinterChoice {
  enum class How : uint8_t { Default, Named, Unmatched };
  How Way = How::Default;
  std::string Mask;  // what the mask asked for; empty for Default

  bool Named() const { return Way == How::Named; }
  bool operator==(const PrinterChoice& other) const {
    return Way == other.Way && Mask == other.Mask;
  }
};

// What a mask chose, given the position IndiceImpresora found for it (-1:
// none). An empty mask names nothing: the default printer.
inline PrinterChoice ChoiceOfMask(const std::string& mask, int index) {
  if (mask.empty()) return {};
  return {index >= 0 ? PrinterChoice::How::Named : PrinterChoice::How::Unmatched, mask};
}

}  // namespace kolvex
