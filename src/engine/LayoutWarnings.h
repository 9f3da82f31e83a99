#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BarcodeEncoder.h"
#include "engine/Controls.h"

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
// value that was not drawn, every time, with its page and why.
//
// A band printing is sometimes laid more than once (it did not fit and moves
// on): what it finds stays pending until the layout keeps or drops it.
class LayoutWarnings {
 public:
  void StartRun();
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
  // The pending findings printed, or were laid again elsewhere.
  void Keep();
  void Drop() { pending_.clear(); }
  // Gives the fields' warnings, in the order their first value was met.
  void EndRun();

 private:
  static constexpr BarcodeRefusal kNoRefusal = BarcodeRefusal::kNone;
  struct Finding {
    const TQRPrintable* field;
    int page;
    BarcodeRefusal refusal;  // kNone: a mistake of the field
    FieldMistake mistake;
    std::string value;  // what the warning shows of it; only where one will
    std::string detail;
  };
  struct FieldFindings {
    const TQRPrintable* field;
    FieldMistake mistake;
    std::size_t count;
    int firstPage;
    std::string firstValue;
    std::string detail;
  };
  struct Substitute {
    std::string asked, used;
    const TQRPrintable* first;
    std::size_t fields;
  };
  FieldFindings* FindField(const TQRPrintable* field, FieldMistake mistake);
  bool PendingFor(const TQRPrintable* field, FieldMistake mistake) const;

  std::vector<Finding> pending_;
  std::vector<FieldFindings> fields_;
  std::vector<Substitute> fonts_;
};

// "el campo NOMBRE de la banda BANDA", for warnings.
std::string FieldForWarning(const TQRPrintable& field);

}  // namespace kolvex
