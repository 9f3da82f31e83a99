/*
 * Gives each barcode fault a short Spanish reason, as a view of a string literal that stays valid
 * for the whole run.
 */
#include "engine/BarcodeFault.h"

namespace kolvex {

std::string_view BarcodeFaultReason(BarcodeFault fault) {
  switch (fault) {
    case BarcodeFault::kNone:
      return {};
    case BarcodeFault::kEmpty:
      return "valor vacio";
    case BarcodeFault::kLength:
      return "longitud no valida";
    case BarcodeFault::kCheckDigit:
      return "digito de control erroneo";
    case BarcodeFault::kCharacter:
      return "caracter no codificable";
  }
  // Reached only by a value outside the enumerators.
  return {};
}

}  // namespace kolvex
