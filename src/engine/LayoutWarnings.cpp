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

std::string FieldForWarning(const TQRPrintable& field) {
  std::string text = "el campo " + NameOrNone(field.Name());
  if (const TQRBand* band = field.Parent()) text += " de " + BandForWarning(*band);
  return text;
}

std::string BandForWarning(const TQRBand& band) { return "la banda " + NameOrNone(band.Name()); }

void LayoutWarnings::StartRun(const TQuickRep& report, const PrintableArea& area) {
  pending_.clear();
  cuts_.clear();
  mistakes_.clear();
  report_ = &report;
  area_ = area;
  roomAcross_ = area.Width;
}

void LayoutWarnings::FieldPastRoom(const TQRPrintable& field, double right, int page) {
  if (field.Parent())
    Pend(
        LayoutFinding{LayoutMistake::kFieldOutsideArea, field.Parent(), &field, right, roomAcross_},
        page);
}

void LayoutWarnings::FieldBelowBand(const TQRPrintable& field, double bottom, double height,
                                    int page) {
  if (field.Parent())
    Pend(LayoutFinding{LayoutMistake::kFieldOutsideBand, field.Parent(), &field, bottom, height},
         page);
}

void LayoutWarnings::BandCut(const TQRBand& band, double height, double room, int page) {
  if (height > room + kLayoutTolerance)
    Pend(LayoutFinding{LayoutMistake::kBandTallerThanPage, &band, nullptr, height, room}, page);
}

void LayoutWarnings::Pend(const LayoutFinding& finding, int page) {
  pending_.push_back(Finding{finding.Field, page, BarcodeRefusal::kNone, {}, finding});
}

void LayoutWarnings::KeepLayout(const LayoutFinding& finding, int page) {
  for (LayoutMistakes& kept : mistakes_) {
    if (kept.finding.Mistake != finding.Mistake || kept.finding.Band != finding.Band ||
        kept.finding.Field != finding.Field)
      continue;
    ++kept.count;
    if (finding.Reach > kept.finding.Reach) kept.finding.Reach = finding.Reach;
    return;
  }
  const bool told = report_ && ToldAtRead(*report_, area_, finding);
  mistakes_.push_back(LayoutMistakes{finding, 1, page, told});
}

LayoutWarnings::CutField* LayoutWarnings::FindCut(const TQRPrintable* field) {
  for (CutField& cut : cuts_)
    if (cut.field == field) return &cut;
  return nullptr;
}

void LayoutWarnings::TextCut(const TQRCustomLabel& field, std::string_view value, int page) {
  // Only the first cut value of a field is shown: later ones are counted.
  const bool first = !FindCut(&field);
  pending_.push_back(Finding{&field, page, BarcodeRefusal::kNone,
                             first ? WarningValue(value) : std::string(), std::nullopt});
}

void LayoutWarnings::BarcodeRefused(const TBarCode& barcode, BarcodeRefusal why, int page) {
  if (barcode.Text.empty()) return;  // nothing was given, nothing is missing
  // Said now: the field holds the next record's value by the time it is kept.
  std::string said;
  if (WarningWanted()) {
    said.append("\"").append(WarningValue(barcode.Text)).append("\" (");
    said.append(Why(why, barcode)).append(")");
  }
  pending_.push_back(Finding{&barcode, page, why, std::move(said), std::nullopt});
}

void LayoutWarnings::Keep() {
  for (Finding& found : pending_) {
    if (found.layout) {
      KeepLayout(*found.layout, found.page);
      continue;
    }
    if (found.refusal == BarcodeRefusal::kNone) {
      if (CutField* cut = FindCut(found.field))
        ++cut->count;
      else
        cuts_.push_back(CutField{found.field, 1, found.page, std::move(found.value)});
      continue;
    }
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
  Keep();
  for (const LayoutMistakes& kept : mistakes_) {
    if (kept.told) continue;
    if (!WarningWanted()) {
      CountWarning();
      continue;
    }
    std::string text = MistakeName(kept.finding.Mistake);
    text.front() = static_cast<char>(text.front() - 'a' + 'A');
    AddWarning(text + ": " + FindingText(kept.finding, area_) + "; " + std::to_string(kept.count) +
               (kept.count == 1 ? " impresion" : " impresiones") + ", la primera en la pagina " +
               std::to_string(kept.firstPage));
  }
  mistakes_.clear();
  for (const CutField& cut : cuts_) {
    if (!WarningWanted()) {
      CountWarning();
      continue;
    }
    AddWarning("Texto cortado en " + FieldForWarning(*cut.field) + ": " +
               std::to_string(cut.count) + (cut.count == 1 ? " valor" : " valores") +
               ", el primero en la pagina " + std::to_string(cut.firstPage) + ": \"" +
               cut.firstValue + "\"");
  }
  cuts_.clear();
}

}  // namespace kolvex
