/*
 * Compares the sizes a report defines with the room they have, and words what it finds in Spanish.
 * Each check returns a finding holding the reach and the limit it passed, or nothing when the size
 * fits. CheckLayout runs the checks over a whole report, while ToldAtRead repeats a single one to
 * learn whether a run's finding already follows from the definition. Nothing is kept between
 * calls; the answers depend on the report and area passed in.
 */
#include "engine/LayoutChecks.h"

#include <cmath>

#include "engine/BarcodeType.h"
#include "engine/LayoutWarnings.h"
#include "engine/QuickRep.h"
#include "engine/Units.h"

namespace kolvex {
namespace {

// Without this a NaN length would fail every "fits" comparison below and be reported as a mistake.
double Finite(double v) { return std::isfinite(v) ? v : 0; }

// Whether the width or the height a field prints with follows its values.
bool WidthFollowsValues(const TQRPrintable& field) {
  switch (field.Kind()) {
    case ControlKind::Label:
    case ControlKind::SysData:
    case ControlKind::Expr:
      return static_cast<const TQRCustomLabel&>(field).AutoSize;
    case ControlKind::BarCode: {
      const auto& barcode = static_cast<const TBarCode&>(field);
      // LayBarcode returns a QR code's rectangle before it looks at AutoWidth, so that width stays
      // as defined and can be checked.
      return barcode.AutoWidth && !IsQrCode(barcode.BarType);
    }
    case ControlKind::Image:
      return static_cast<const TQRImage&>(field).AutoSize;
    case ControlKind::Shape:
      break;
  }
  return false;
}

// Text with AutoStretch is not exempt here: its defined height is still held against the band's
// defined height.
bool HeightFollowsValues(const TQRPrintable& field) {
  return field.Kind() == ControlKind::Image && static_cast<const TQRImage&>(field).AutoSize;
}

// The band a child band prints with, through its parents; the band itself
// when it is no child, none when a parent is missing.
const TQRBand* RootOf(const TQuickRep& report, const TQRBand& band) {
  // Climbs one parent per turn until a band that is no child, or a null parent, ends the loop. The
  // cast is valid because the loop condition has just confirmed rbChild.
  const TQRBand* b = &band;
  for (std::size_t depth = 0; b && b->BandType() == rbChild; ++depth) {
    if (depth > report.Bands().size()) return nullptr;  // parent links cannot loop; a guard
    b = static_cast<const TQRChildBand*>(b)->ParentBand();
  }
  return b;
}

// A child of a page header or footer counts as one too. A child whose parent is missing does not,
// so it is judged like a body band.
bool PrintsWithEveryPage(const TQuickRep& report, const TQRBand& band) {
  const TQRBand* root = RootOf(report, band);
  return root && (root->BandType() == rbPageHeader || root->BandType() == rbPageFooter);
}

// The page headers' and footers' own heights, with their children's.
double EveryPageHeight(const TQuickRep& report) {
  // Negative heights count as 0, so that one band cannot give back room another takes.
  double height = 0;
  for (const TQRBand* band : report.Bands())
    if (PrintsWithEveryPage(report, *band)) height += std::max(0.0, Finite(band->Height));
  return height;
}

// The caller passes everyPage in, which lets CheckLayout sum the headers and footers once instead
// of again for every band.
std::optional<LayoutFinding> BandPast(const TQuickRep& report, const TQRBand& band,
                                      const PrintableArea& area, double everyPage) {
  // A continuous page grows with its content, so no band can be too tall for it.
  if (area.Continuous) return std::nullopt;
  const double height = std::max(0.0, Finite(band.Height));
  // With 250 mm printable and 40 of headers and footers, a detail band of 215 passes its room of
  // 210, while a page header of 215 is held against the full 250. Headers taller than the area
  // leave a room of 0, never a negative one.
  const double room =
      PrintsWithEveryPage(report, band) ? area.Height : std::max(0.0, area.Height - everyPage);
  if (height <= room + kLayoutTolerance) return std::nullopt;
  return LayoutFinding{LayoutMistake::kBandTallerThanPage, &band, nullptr, height, room};
}

}  // namespace

bool FlowsInColumns(const TQuickRep& report, const TQRBand& band) {
  if (report.Page.Columns() < 2) return false;
  const TQRBand* root = RootOf(report, band);
  // A child without a root is treated as spanning the whole width.
  if (!root) return false;
  switch (root->BandType()) {
    case rbDetail:
    case rbSubDetail:
    case rbGroupHeader:
    case rbGroupFooter:
      return true;
    default:
      return false;
  }
}

std::optional<LayoutFinding> FieldBelowBand(const TQRPrintable& field) {
  const TQRBand* band = field.Parent();
  if (!band || HeightFollowsValues(field)) return std::nullopt;
  const double bottom = Finite(field.Size.Top) + std::max(0.0, Finite(field.Size.Height));
  const double height = std::max(0.0, Finite(band->Height));
  // A bottom at 10.004 in a band of 10 passes and one at 10.006 is found; the finding carries the
  // plain height as its limit, without the tolerance.
  if (bottom <= height + kLayoutTolerance) return std::nullopt;
  return LayoutFinding{LayoutMistake::kFieldOutsideBand, band, &field, bottom, height};
}

std::optional<LayoutFinding> FieldPastArea(const TQuickRep& report, const TQRPrintable& field,
                                           const PrintableArea& area) {
  const TQRBand* band = field.Parent();
  if (!band || WidthFollowsValues(field)) return std::nullopt;
  const double right = Finite(field.Size.Left) + std::max(0.0, Finite(field.Size.Width));
  // In an area 180 wide with two columns of 90, a field ending at 100 is a mistake in a detail
  // band but fits in a page header.
  const double room = FlowsInColumns(report, *band) ? area.ColumnWidth() : area.Width;
  if (right <= room + kLayoutTolerance) return std::nullopt;
  return LayoutFinding{LayoutMistake::kFieldOutsideArea, band, &field, right, room};
}

std::optional<LayoutFinding> BandPastPage(const TQuickRep& report, const TQRBand& band,
                                          const PrintableArea& area) {
  // Sums the headers and footers anew on each call; for a whole report CheckLayout avoids that.
  return BandPast(report, band, area, EveryPageHeight(report));
}

void CheckLayout(const TQuickRep& report, const PrintableArea* area,
                 const std::function<void(const LayoutFinding&)>& found) {
  // Left at 0 without an area, where no page check reads it.
  const double everyPage = area ? EveryPageHeight(report) : 0;
  for (const TQRBand* band : report.Bands()) {
    if (area)
      if (auto finding = BandPast(report, *band, *area, everyPage)) found(*finding);
    // One field can give two findings, below its band and past the area. The finding passed to
    // found lives just for that call, so a callback that keeps it must copy it.
    for (const TQRPrintable* field : band->Controls()) {
      if (auto finding = FieldBelowBand(*field)) found(*finding);
      if (area)
        if (auto finding = FieldPastArea(report, *field, *area)) found(*finding);
    }
  }
}

bool ToldAtRead(const TQuickRep& report, const PrintableArea& area, const LayoutFinding& finding) {
  const TQRCheckedLayout& checked = report.CheckedLayout;
  // Page findings made at reading hold for the run only if both used an equal area; the band check
  // needs no area and ignores this.
  const bool sameArea = checked.Area && *checked.Area == area;
  switch (finding.Mistake) {
    case LayoutMistake::kFieldOutsideBand:
      // The check is repeated with the defined sizes. A field that fits by definition and
      // overflows because its value widened it yields nothing here, so the run still tells it.
      return checked.Bands && finding.Field && FieldBelowBand(*finding.Field);
    case LayoutMistake::kFieldOutsideArea:
      return sameArea && finding.Field && FieldPastArea(report, *finding.Field, area);
    case LayoutMistake::kBandTallerThanPage:
      return sameArea && BandPastPage(report, *finding.Band, area);
  }
  return false;
}

const char* MistakeName(LayoutMistake mistake) {
  switch (mistake) {
    case LayoutMistake::kFieldOutsideBand:
      return "campo fuera de su banda";
    case LayoutMistake::kFieldOutsideArea:
      return "campo fuera del area imprimible";
    case LayoutMistake::kBandTallerThanPage:
      return "banda mas alta que la pagina";
  }
  return "?";
}

std::string FindingText(const LayoutFinding& finding, const PrintableArea& area) {
  const std::string reach = LengthText(finding.Reach) + " mm";
  const std::string limit = LengthText(finding.Limit) + " mm";
  // Field mistakes need finding.Field set and the band mistake needs finding.Band, as they are
  // dereferenced unchecked.
  switch (finding.Mistake) {
    case LayoutMistake::kFieldOutsideBand:
      return FieldForWarning(*finding.Field) + " baja hasta " + reach + " y la banda mide " +
             limit + ": se imprime sobre lo que sigue a la banda";
    case LayoutMistake::kFieldOutsideArea: {
      const std::string text = FieldForWarning(*finding.Field) + " llega a " + reach + " y ";
      // A limit below the area's width can only be a column's: 90 against 180 speaks of the next
      // column, 180 against 180 of the margin or paper edge.
      if (finding.Limit < area.Width - kLayoutTolerance)
        return text + "la columna mide " + limit +
               " de ancho: se imprime sobre la columna siguiente";
      // Reach starts at the band's left, so the left margin is added to compare with the paper.
      // With a margin of 10 on paper 210 wide, a reach of 205 ends at 215 and is cut, while 195
      // ends at 205, in the right margin.
      const bool offPaper = area.Left + finding.Reach > area.PaperWidth + kLayoutTolerance;
      return text + "el area imprimible mide " + limit + " de ancho: " +
             (offPaper ? "se corta en el borde del papel, de " + LengthText(area.PaperWidth) + " mm"
                       : "se imprime en el margen derecho");
    }
    case LayoutMistake::kBandTallerThanPage: {
      std::string text = BandForWarning(*finding.Band) + " mide " + reach;
      // Headers and footers that use up the page leave a limit of 0, where a text about being cut
      // to 0 mm would make no sense.
      if (finding.Limit <= kLayoutTolerance)
        return text + " y en la pagina no le queda sitio: no se imprime";
      return text + " y en la pagina caben " + limit + ": se imprime cortada a " + limit;
    }
  }
  return {};
}

}  // namespace kolvex
