#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BarcodeEncoder.h"
#include "engine/Controls.h"

namespace kolvex {

// What a run's layout could not show as given, told to the host as warnings.
// A text cut at its field is told once per field and run, with how many of
// its values were cut, the first of them and its page; a barcode value that
// was not drawn, every time, with its page and why.
//
// A band printing is sometimes laid more than once (it did not fit and moves
// on): what it finds stays pending until the layout keeps or drops it.
class LayoutWarnings {
 public:
  void StartRun();
  void TextCut(const TQRCustomLabel& field, std::string_view value, int page);
  void BarcodeRefused(const TBarCode& barcode, BarcodeRefusal why, int page);
  // The pending findings printed, or were laid again elsewhere.
  void Keep();
  void Drop() { pending_.clear(); }
  // Gives the cut fields' warnings, in the order their first cut was met.
  void EndRun();

 private:
  struct Finding {
    const TQRPrintable* field;
    int page;
    BarcodeRefusal refusal;  // kNone: a text cut
    std::string value;       // what the warning shows of it; only where one will
  };
  struct CutField {
    const TQRPrintable* field;
    std::size_t count;
    int firstPage;
    std::string firstValue;
  };
  CutField* FindCut(const TQRPrintable* field);

  std::vector<Finding> pending_;
  std::vector<CutField> cuts_;
};

// "el campo NOMBRE de la banda BANDA", for warnings.
std::string FieldForWarning(const TQRPrintable& field);

}  // namespace kolvex
