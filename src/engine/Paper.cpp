/*
 * Maps each paper size to its portrait millimetres and to its Spanish display name through two
 * independent, stateless switches, so a new size needs a case in both.
 */
#include "engine/Paper.h"

namespace kolvex {

std::optional<PaperDimensions> DimensionsOf(TQRPaperSize size) {
  switch (size) {
    case TQRPaperSize::Letter:
      // Inch sizes are converted exactly at 25.4 mm to the inch: 8.5 x 11 in gives 215.9 x 279.4.
      return PaperDimensions{215.9, 279.4};
    case TQRPaperSize::Tabloid:
      return PaperDimensions{279.4, 431.8};
    case TQRPaperSize::Legal:
      return PaperDimensions{215.9, 355.6};
    case TQRPaperSize::Executive:
      return PaperDimensions{184.15, 266.7};
    case TQRPaperSize::A3:
      return PaperDimensions{297.0, 420.0};
    case TQRPaperSize::A4:
      return PaperDimensions{210.0, 297.0};
    case TQRPaperSize::A5:
      return PaperDimensions{148.0, 210.0};
    case TQRPaperSize::B4:  // JIS, as the Windows paper code
      return PaperDimensions{257.0, 364.0};
    // Also JIS: its 257 mm length is B4's width, where ISO B5 would be 176 x 250.
    case TQRPaperSize::B5:
      return PaperDimensions{182.0, 257.0};
    case TQRPaperSize::Folio:
      return PaperDimensions{215.9, 330.2};
    case TQRPaperSize::Default:
    case TQRPaperSize::Custom:
      break;
  }
  // Also reached by a number cast to the enumeration that matches no case, such as 2.
  return std::nullopt;
}

// Returns string literals, so the pointer is never null and the caller must not free it.
const char* PaperName(TQRPaperSize p) {
  switch (p) {
    case TQRPaperSize::Default:
      return "Predeterminado";
    case TQRPaperSize::Letter:
      return "Carta";
    case TQRPaperSize::Tabloid:
      return "Tabloide";
    case TQRPaperSize::Legal:
      return "Legal";
    case TQRPaperSize::Executive:
      return "Ejecutivo";
    case TQRPaperSize::A3:
      return "A3";
    case TQRPaperSize::A4:
      return "A4";
    case TQRPaperSize::A5:
      return "A5";
    case TQRPaperSize::B4:
      return "B4";
    case TQRPaperSize::B5:
      return "B5";
    case TQRPaperSize::Folio:
      return "Folio";
    case TQRPaperSize::Custom:
      return "Propio";
  }
  return "?";
}

}  // namespace kolvex
