#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/Bands.h"
#include "engine/Controls.h"
#include "engine/PrintableArea.h"

namespace kolvex {

class TQuickRep;

// Mistakes that a layout's geometry shows. The definition is checked once it
// is read: its fields in their bands, and, when it names its paper, against
// that page. The run checks the same with the page it prints on and the
// sizes that follow the values (EXPANDE HORIZONTAL, AUTOANCHO,
// AUTODIMENSION), and tells only what reading did not.
enum class LayoutMistake {
  kFieldOutsideBand,    // reaches below its band: prints over what follows it
  kFieldOutsideArea,    // passes the printable width, or its column's
  kBandTallerThanPage,  // more than a page has room for: cut
};

struct LayoutFinding {
  LayoutMistake Mistake = LayoutMistake::kFieldOutsideBand;
  const TQRBand* Band = nullptr;
  const TQRPrintable* Field = nullptr;  // none for a band
  // Millimetres: how far it goes (the field's bottom from its band's top, its
  // right edge from the band's left, the band's height) and how far it may.
  double Reach = 0;
  double Limit = 0;
};

// Lengths read in inches or characters round: what passes by less is none.
inline constexpr double kLayoutTolerance = 0.005;

// A detail-level band (or a child of one) flows in columns when the page has several.
bool FlowsInColumns(const TQuickRep& report, const TQRBand& band);

// The checks of one field or band, with the sizes the definition gives.
std::optional<LayoutFinding> FieldBelowBand(const TQRPrintable& field);
std::optional<LayoutFinding> FieldPastArea(const TQuickRep& report, const TQRPrintable& field,
                                           const PrintableArea& area);
// A band has room for the printable height, less the page headers' and
// footers' own heights when it is neither.
std::optional<LayoutFinding> BandPastPage(const TQuickRep& report, const TQRBand& band,
                                          const PrintableArea& area);

// Every finding of the definition, band by band and field by field; the
// page's only when an area is given.
void CheckLayout(const TQuickRep& report, const PrintableArea* area,
                 const std::function<void(const LayoutFinding&)>& found);

// A run's finding that reading the definition already told (TQuickRep::CheckedLayout).
bool ToldAtRead(const TQuickRep& report, const PrintableArea& area, const LayoutFinding& finding);

// "campo fuera de su banda", "campo fuera del area imprimible", "banda mas alta que la pagina".
const char* MistakeName(LayoutMistake mistake);
// What lies where and what it does: "el campo IMPORTE de la banda LINEA llega a 82 mm y
// el area imprimible mide 74 mm de ancho: se corta en el borde del papel".
std::string FindingText(const LayoutFinding& finding, const PrintableArea& area);

}  // namespace kolvex
