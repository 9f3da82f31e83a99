#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BarcodeEncoder.h"
#include "engine/Controls.h"
#include "engine/LayoutChecks.h"

namespace kolvex {

// What a field could not show as given, told once per field and run with how
// many of its values it hit, the first of them and its page.
enum class FieldMistake : uint8_t {
  kTextCut,          // a text cut at its field's edges
  kCharacter,        // a byte of the code page that names no character
  kBarcodeTooSmall,  // a barcode with less than one dot per module
  kBarcodeDigits,    // human-readable digits with no room beside the bars
};

// What a run's layout could not show as given, told to the host as warnings.
// The mistakes of a field above are told once per field and run; a barcode
// value that was not drawn, every time, with its page and why. A field
// outside its band or past the printable area, and a band cut at the page's
// end, once per field or band and run, with how many printings and the first
// page, unless reading the definition told it already (LayoutChecks).
//
// A band printing is sometimes laid more than once (it did not fit and moves
// on): what it finds stays pending until the layout keeps or drops it.
class LayoutWarnings {
 public:
  void StartRun(const TQuickRep& report, const PrintableArea& area);
  void TextCut(const TQRCustomLabel& field, std::string_view value, int page) {
    Mistake(field, FieldMistake::kTextCut, value, page);
  }
  // `detail` is what the warning says of the first value (the character, the
  // room it needs); built only for a field's first value.
  void Mistake(const TQRPrintable& field, FieldMistake mistake, std::string_view value, int page,
               std::string_view detail = {});
  // Whether the field's next such mistake is its first of the run.
  bool FirstOf(const TQRPrintable& field, FieldMistake mistake) {
    return !FindField(&field, mistake) && !PendingFor(&field, mistake);
  }
  void BarcodeRefused(const TBarCode& barcode, BarcodeRefusal why, int page);
  // A family the system does not have, printed in `used`: told once per
  // family and run, with the fields that asked for it.
  void FontSubstituted(const TQRPrintable& field, const std::string& asked,
                       const std::string& used);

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
  // Gives the run's warnings, in the order their first finding was met.
  void EndRun();

 private:
  static constexpr BarcodeRefusal kNoRefusal = BarcodeRefusal::kNone;
  struct Finding {
    const TQRPrintable* field;
    int page;
    BarcodeRefusal refusal;  // kNone: a mistake of the field, or a layout finding
    FieldMistake mistake;
    std::string value;  // what the warning shows of it; only where one will
    std::string detail;
    std::optional<LayoutFinding> layout;
  };
  struct FieldFindings {
    const TQRPrintable* field;
    FieldMistake mistake;
    std::size_t count;
    int firstPage;
    std::string firstValue;
    std::string detail;
  };
  struct LayoutMistakes {
    LayoutFinding finding;  // the farthest reach of the run
    std::size_t count;
    int firstPage;
    bool told;  // at reading the definition
  };
  struct Substitute {
    std::string asked, used;
    const TQRPrintable* first;
    std::size_t fields;
  };
  FieldFindings* FindField(const TQRPrintable* field, FieldMistake mistake);
  bool PendingFor(const TQRPrintable* field, FieldMistake mistake) const;
  void Pend(const LayoutFinding& finding, int page);
  void KeepLayout(const LayoutFinding& finding, int page);

  std::vector<Finding> pending_;
  std::vector<FieldFindings> fields_;
  std::vector<Substitute> fonts_;
  std::vector<LayoutMistakes> mistakes_;
  const TQuickRep* report_ = nullptr;
  PrintableArea area_;
  double roomAcross_ = 0;
};

// "el campo NOMBRE de la banda BANDA" and "la banda BANDA", for warnings.
std::string FieldForWarning(const TQRPrintable& field);
std::string BandForWarning(const TQRBand& band);

}  // namespace kolvex
