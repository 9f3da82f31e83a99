/*
 * Runs the engine's layout check over a report that has been read and turns each finding into a
 * note at the place where the field or band was named. Does nothing, and leaves CheckedLayout
 * untouched, when notes are not collected.
 */
#include "parser/LayoutNotes.h"

#include <optional>

#include "engine/LayoutChecks.h"
#include "model/RepDef.h"

namespace kolvex {
namespace {

ReadNote::Kind NoteKind(LayoutMistake mistake) {
  switch (mistake) {
    case LayoutMistake::kFieldOutsideBand:
      return ReadNote::FieldOutsideBand;
    case LayoutMistake::kFieldOutsideArea:
      return ReadNote::FieldOutsideArea;
    case LayoutMistake::kBandTallerThanPage:
      break;
  }
  // Shared by the last case and by the path after the switch, so every call returns a kind.
  return ReadNote::BandTallerThanPage;
}

}  // namespace

void NoteLayoutMistakes(TQRep& report, ReaderState& state) {
  if (!state.Noting()) return;
  std::optional<PrintableArea> area;
  // While the paper is pending the area stays empty and CheckLayout gets a null pointer.
  if (!report.Page.PaperPending()) area = PrintableAreaOf(report.Page);
  CheckLayout(report, area ? &*area : nullptr, [&](const LayoutFinding& finding) {
    const TComponent& at = finding.Field ? static_cast<const TComponent&>(*finding.Field)
                                         : static_cast<const TComponent&>(*finding.Band);
    const auto [line, column] = state.PlaceOf(at);
    state.Note(NoteKind(finding.Mistake), FindingText(finding, area ? *area : PrintableArea{}),
               line, column);
  });
  report.CheckedLayout = TQRCheckedLayout{true, area};
}

}  // namespace kolvex
