#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BarcodeEncoder.h"
#include "engine/Controls.h"
#include "engine/LayoutChecks.h"

namespace kolvex {

// What a run's layout could not show as given, told to the host as warnings.
// A text cut at its field is told once per field and run, with how many of
// its values were cut, the first of them and its page; a barcode value that
// was not drawn, every time, with its page and why. A field outside its band
// or past the printable area, and a band cut at the page's end, once per
// field or band and run, with how many printings and the first page, unless
// reading the definition told it already (LayoutChecks).
//
// A band printing is sometimes laid more than once (it did not fit and moves
// on): what it finds stays pending until the layout keeps or drops it.
class LayoutWarnings {
 public:
  void StartRun(const TQuickRep& report, const PrintableArea& area);
  void TextCut(const TQRCustomLabel& field, std::string_view value, int page);
  void BarcodeRefused(const TBarCode& barcode, BarcodeRefusal why, int page);

  // The width the band being laid may take: the printable width, or its column's.
  void SetRoomAcross(double mm) { roomAcross_ = mm; }
  double RoomAcross() const { return roomAcross_; }
  // A field laid with its right edge at right from its band's left, past the room across.
  void FieldPastRoom(const TQRPrintable& field, double right, int page);
  // A field whose bottom lies below the band's height.
  void FieldBelowBand(const TQRPrintable& field, double bottom, double height, int page);
  // A band laid this high where the page had room for less: it is cut.
  void BandCut(const TQRBand& band, double height, double room, int page);
  // The pending findings printed, or were laid again elsewhere.
  void Keep();
  void Drop() { pending_.clear(); }
  // Gives the cut fields' warnings, in the order their first cut was met.
  void EndRun();

 private:
  struct Finding {
    const TQRPrintable* field;
    int page;
    BarcodeRefusal refusal;  // kNone: a text cut, or a layout finding
    std::string value;       // what the warning shows of it; only where one will
    std::optional<LayoutFinding> layout;
  };
  struct LayoutMistakes {
    LayoutFinding finding;  // the farthest reach of the run
    std::size_t count;
    int firstPage;
    bool told;  // at reading the definition
  };
  struct CutField {
    const TQRPrintable* field;
    std::size_t count;
    int firstPage;
    std::string firstValue;
  };
  CutField* FindCut(const TQRPrintable* field);
  void Pend(const LayoutFinding& finding, int page);
  void KeepLayout(const LayoutFinding& finding, int page);

  std::vector<Finding> pending_;
  std::vector<CutField> cuts_;
  std::vector<LayoutMistakes> mistakes_;
  const TQuickRep* report_ = nullptr;
  PrintableArea area_;
  double roomAcross_ = 0;
};

// "el campo NOMBRE de la banda BANDA" and "la banda BANDA", for warnings.
std::string FieldForWarning(const TQRPrintable& field);
std::string BandForWarning(const TQRBand& band);

}  // namespace kolvex
