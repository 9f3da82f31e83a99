#pragma once
#include <optional>

namespace kolvex {

// Numbers as the Windows paper codes, which the definition's PAPEL table uses.
enum class TQRPaperSize {
  Default = 0,
  Letter = 1,
  Tabloid = 3,
  Legal = 5,
  Executive = 7,
  A3 = 8,
  A4 = 9,
  A5 = 11,
  B4 = 12,
  B5 = 13,
  Folio = 14,
  Custom = 69,
};

struct PaperDimensions {
  double WidthMM;
  double LengthMM;
};

// A paper size with its dimensions (those of a standard size, or any for Default and Custom).
struct PaperChoice {
  TQRPaperSize Size = TQRPaperSize::A4;
  double WidthMM = 210, LengthMM = 297;
};

// The name messages and descriptions give a paper size ("A4", "Carta", "Propio").
const char* PaperName(TQRPaperSize size);

// Portrait dimensions of a standard size; none for Default and Custom.
std::optional<PaperDimensions> DimensionsOf(TQRPaperSize size);

}  // namespace kolvex
