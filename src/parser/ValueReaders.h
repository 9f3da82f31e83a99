#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Font.h"
#include "engine/Paper.h"
#include "engine/Units.h"
#include "parser/ReaderState.h"

namespace kolvex {

// The one way each kind of value is read. A reader that reads its value
// starts with SigToken; LeaColor and LeaEstilos work at the current token.
// Every reader leaves current the first token it did not use, so an absent
// value is never consumed.

// Digits and full stops only; the empty text passes too (the conversion then
// rejects it).
bool EsNumero(std::string_view text);
// The current token is a number token; the empty end token is not.
bool EsNumero(const ReaderState& state);

// The current number token as a decimal or a whole number; throws KolvexError
// when it does not convert.
double ConviertaNumero(ReaderState& state);
int32_t ConviertaEntero(ReaderState& state);

double LeaNumero(ReaderState& state);  // 0 when absent
int32_t LeaEntero(ReaderState& state, int32_t defaultValue);
std::string LeaTexto(ReaderState& state);  // any token, always consumed
TFont LeaFuente(ReaderState& state);
TColor LeaColor(ReaderState& state);     // black when absent
uint8_t LeaEstilos(ReaderState& state);  // TFontStyle bits

// Reads the next token and turns on the flag of each of the two keywords that
// follow, in either order; never turns a flag off.
void LeaBanderas(ReaderState& state, std::string_view first, bool& firstFlag,
                 std::string_view second, bool& secondFlag);

// Fills the first slots that numbers reach, leaves the others untouched;
// returns how many were filled.
int LeaMargenes(ReaderState& state, std::array<double, 4>& slots);

TQRUnit LeaMedida(ReaderState& state);  // Inches when not recognised

TQRPaperSize CodigoPapel(std::string_view token);  // Custom when not recognised

struct Papel {
  TQRPaperSize Size = TQRPaperSize::Custom;
  std::optional<double> Width;  // only when given as a number
  std::optional<double> Length;
};
Papel LeaPapel(ReaderState& state);

}  // namespace kolvex
