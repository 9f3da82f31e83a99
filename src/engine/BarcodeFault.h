#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvex {

// Why a barcode's value draws nothing: its symbology cannot encode it.
enum class BarcodeFault : uint8_t {
  kNone,
  kEmpty,       // no value
  kLength,      // a length the symbology does not take (for a QR code: too long)
  kCheckDigit,  // the value's own check digit is wrong
  kCharacter,   // a character outside the symbology, or naming nothing in the code page
};

struct BarcodeRefusal {
  BarcodeFault Fault = BarcodeFault::kNone;
  // kCharacter: byte offset in the value of the first character refused.
  std::size_t At = 0;
};

// A short Spanish reason, for messages: "longitud no valida", ...
std::string_view BarcodeFaultReason(BarcodeFault fault);

}  // namespace kolvex
