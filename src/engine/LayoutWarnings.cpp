/*
 * Collects what a layout run could not show and words it, in Spanish, for the host. TextCut and
 * BarcodeRefused queue findings in pending_; Keep issues the barcode ones at once and gathers text
 * cuts per field in cuts_, which EndRun turns into one warning each. StartRun must come first, to
 * clear what an earlier run left. Both lists hold plain pointers, so the fields must live until
 * EndRun has finished.
 */
#include "engine/LayoutWarnings.h"

#include "engine/Bands.h"
#include "engine/Warnings.h"

namespace kolvex {
namespace {

std::string NameOrNone(const std::string& name) { return name.empty() ? "(sin nombre)" : name; }

const char* SymbologyName(TBarType type) {
  switch (type) {
    case btCode39:
      return "Codigo 39";
    case btCode39wCheck:
      return "Codigo 39 con control";
    case btEAN13:
      return "EAN-13";
    case btEAN8:
      return "EAN-8";
    case btCode128:
      return "Codigo 128";
    case btITF:
      return "ITF";
    case btITFwCheck:
      return "ITF con control";
    case btPostnet:
      return "POSTNET";
    case btUPCA:
      return "UPC-A";
    case btQRL:
    case btQRM:
    case btQRQ:
    case btQRH:
      return "QR";
  }
  return "?";
}

// Lengths are bytes of Text, not characters. A five-byte EAN-8 value can give "longitud 5, que
// EAN-8 no admite". Reasons without a wording of their own get the general one.
std::string Why(BarcodeRefusal why, const TBarCode& barcode) {
  const std::string symbology = SymbologyName(barcode.BarType);
  switch (why) {
    case BarcodeRefusal::kCharacter:
      return "caracter que " + symbology + " no codifica";
    case BarcodeRefusal::kLength:
      return "longitud " + std::to_string(barcode.Text.size()) + ", que " + symbology +
             " no admite";
    case BarcodeRefusal::kCheckDigit:
      return "digito de control incorrecto";
    case BarcodeRefusal::kTooLong:
      return "demasiado largo para un codigo QR: " + std::to_string(barcode.Text.size()) + " bytes";
    case BarcodeRefusal::kOther:
    case BarcodeRefusal::kNone:
      break;
  }
  return symbology + " no lo codifica";
}

}  // namespace

// A field without a parent band is named alone, and an empty name reads "(sin nombre)".
std::string FieldForWarning(const TQRPrintable& field) {
  std::string text = "el campo " + NameOrNone(field.Name());
  if (const TQRBand* band = field.Parent()) text += " de la banda " + NameOrNone(band->Name());
  return text;
}

void LayoutWarnings::StartRun() {
  pending_.clear();
  cuts_.clear();
}

// Fields are told apart by address, not by name. The pointer returned holds only until cuts_ next
// grows or is cleared.
LayoutWarnings::CutField* LayoutWarnings::FindCut(const TQRPrintable* field) {
  for (CutField& cut : cuts_)
    if (cut.field == field) return &cut;
  return nullptr;
}

void LayoutWarnings::TextCut(const TQRCustomLabel& field, std::string_view value, int page) {
  // Only the first cut value of a field is shown: later ones are counted.
  const bool first = !FindCut(&field);
  // FindCut sees only kept cuts, so several pending cuts of one field each carry their value. Keep
  // stores the first and just counts the rest.
  pending_.push_back(
      Finding{&field, page, BarcodeRefusal::kNone, first ? WarningValue(value) : std::string()});
}

void LayoutWarnings::BarcodeRefused(const TBarCode& barcode, BarcodeRefusal why, int page) {
  if (barcode.Text.empty()) return;  // nothing was given, nothing is missing
  // Said now: the field holds the next record's value by the time it is kept.
  std::string said;
  if (WarningWanted()) {
    said.append("\"").append(WarningValue(barcode.Text)).append("\" (");
    said.append(Why(why, barcode)).append(")");
  }
  pending_.push_back(Finding{&barcode, page, why, std::move(said)});
}

void LayoutWarnings::Keep() {
  for (Finding& found : pending_) {
    // kNone is what marks a text cut, so a barcode finding must carry another reason to be
    // reported as one.
    if (found.refusal == BarcodeRefusal::kNone) {
      if (CutField* cut = FindCut(found.field))
        ++cut->count;
      else
        cuts_.push_back(CutField{found.field, 1, found.page, std::move(found.value)});
      continue;
    }
    // An unwanted warning is passed to CountWarning without building its text.
    if (!WarningWanted()) {
      CountWarning();
      continue;
    }
    AddWarning("Codigo de barras no dibujado en " + FieldForWarning(*found.field) + ", pagina " +
               std::to_string(found.page) + ": " + found.value);
  }
  pending_.clear();
}

void LayoutWarnings::EndRun() {
  // Findings still pending are folded in first, or the last printing's cuts would be missing from
  // the counts.
  Keep();
  for (const CutField& cut : cuts_) {
    if (!WarningWanted()) {
      CountWarning();
      continue;
    }
    // Three cut values, the first on page 2, read "3 valores, el primero en la pagina 2".
    AddWarning("Texto cortado en " + FieldForWarning(*cut.field) + ": " +
               std::to_string(cut.count) + (cut.count == 1 ? " valor" : " valores") +
               ", el primero en la pagina " + std::to_string(cut.firstPage) + ": \"" +
               cut.firstValue + "\"");
  }
  cuts_.clear();
}

}  // namespace kolvex
