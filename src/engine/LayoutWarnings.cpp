/*
 * Collects what a page layout could not show as given and turns it into Spanish warning texts.
 * Findings wait in pending_ while a band may still be laid again: Drop forgets them, Keep merges
 * them into tallies per field and per layout mistake and gives refused barcodes out at once.
 * Substituted fonts skip that wait. EndRun keeps what is left and tells the tallies. StartRun
 * comes before all this, and since findings hold pointers to fields and bands, these must live
 * until EndRun.
 */
#include "engine/LayoutWarnings.h"

#include "engine/Bands.h"
#include "engine/BarcodeType.h"
#include "engine/TextEncoding.h"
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
  // Each case above returns, so only a value outside the listed types gets here. Without a default
  // label a compiler can point out a new type that has no name yet.
  return "?";
}

std::string Why(BarcodeRefusal why, const TBarCode& barcode) {
  const std::string symbology = SymbologyName(barcode.BarType);
  switch (why) {
    case BarcodeRefusal::kCharacter: {
      const std::size_t at = RefusedCharacter(barcode.BarType, barcode.Text);
      if (at == std::string_view::npos) return "caracter que " + symbology + " no codifica";
      const std::string named = CharacterForWarning(barcode.Text, at);
      // A byte that names no character is the code page's, not the symbology's.
      if (named[0] == '\\')
        return "caracter " + named + " sin equivalente en la pagina de codigos " +
               std::to_string(CurrentCodePage());
      return "caracter " + named + ", que " + symbology + " no codifica";
    }
    // Counted in bytes: a text of 7 under EAN-13 reads "longitud 7, que EAN-13 no admite".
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
  // kOther and kNone bring no cause to name, so only the symbology is told.
  return symbology + " no lo codifica";
}

}  // namespace

std::string FieldForWarning(const TQRPrintable& field) {
  std::string text = "el campo " + NameOrNone(field.Name());
  if (const TQRBand* band = field.Parent()) text += " de " + BandForWarning(*band);
  return text;
}

std::string BandForWarning(const TQRBand& band) { return "la banda " + NameOrNone(band.Name()); }

// Report and area are kept for later: KeepLayout asks with them whether a mistake was told at
// reading, and EndRun words its findings with the area. The room across is the whole printable
// width until SetRoomAcross gives another.
void LayoutWarnings::StartRun(const TQuickRep& report, const PrintableArea& area) {
  pending_.clear();
  fields_.clear();
  fonts_.clear();
  mistakes_.clear();
  report_ = &report;
  area_ = area;
  roomAcross_ = area.Width;
}

// Does not compare right with the room itself, so the caller must have found the field too wide. A
// field without a band leaves no finding.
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

// Unlike the two field findings above, this one does its own measuring: an excess of no more than
// kLayoutTolerance is not a cut.
void LayoutWarnings::BandCut(const TQRBand& band, double height, double room, int page) {
  if (height > room + kLayoutTolerance)
    Pend(LayoutFinding{LayoutMistake::kBandTallerThanPage, &band, nullptr, height, room}, page);
}

void LayoutWarnings::Pend(const LayoutFinding& finding, int page) {
  pending_.push_back(
      Finding{finding.Field, page, kNoRefusal, FieldMistake::kTextCut, {}, {}, finding});
}

// Printings with the same mistake, band and field share one entry, which keeps its first page and
// its farthest reach. Reaches of 210, 215 and 212 on pages 2, 3 and 4 end as count 3, reach 215,
// first page 2.
void LayoutWarnings::KeepLayout(const LayoutFinding& finding, int page) {
  for (LayoutMistakes& kept : mistakes_) {
    if (kept.finding.Mistake != finding.Mistake || kept.finding.Band != finding.Band ||
        kept.finding.Field != finding.Field)
      continue;
    ++kept.count;
    if (finding.Reach > kept.finding.Reach) kept.finding.Reach = finding.Reach;
    return;
  }
  // Asked once, when the entry is made; a told mistake is still counted but EndRun leaves it out.
  const bool told = report_ && ToldAtRead(*report_, area_, finding);
  mistakes_.push_back(LayoutMistakes{finding, 1, page, told});
}

// The pointer leads into fields_, so it holds only until the next entry is added or the list is
// cleared.
LayoutWarnings::FieldFindings* LayoutWarnings::FindField(const TQRPrintable* field,
                                                         FieldMistake mistake) {
  for (FieldFindings& found : fields_)
    if (found.field == field && found.mistake == mistake) return &found;
  return nullptr;
}

bool LayoutWarnings::PendingFor(const TQRPrintable* field, FieldMistake mistake) const {
  for (const Finding& found : pending_)
    if (found.field == field && found.refusal == kNoRefusal && found.mistake == mistake)
      return true;
  return false;
}

void LayoutWarnings::Mistake(const TQRPrintable& field, FieldMistake mistake,
                             std::string_view value, int page, std::string_view detail) {
  // Only the first value of a field is shown: later ones are counted.
  const bool first = FirstOf(field, mistake);
  pending_.push_back(Finding{&field, page, kNoRefusal, mistake,
                             first ? WarningValue(value) : std::string(),
                             first ? std::string(detail) : std::string(), std::nullopt});
}

void LayoutWarnings::BarcodeRefused(const TBarCode& barcode, BarcodeRefusal why, int page) {
  if (barcode.Text.empty()) return;  // nothing was given, nothing is missing
  // Said now: the field holds the next record's value by the time it is kept.
  std::string said;
  // Without a wanted warning the text stays empty, since Keep then only counts the refusal.
  if (WarningWanted()) {
    said.append("\"").append(WarningValue(barcode.Text)).append("\" (");
    said.append(Why(why, barcode)).append(")");
  }
  pending_.push_back(
      Finding{&barcode, page, why, FieldMistake::kTextCut, std::move(said), {}, std::nullopt});
}

// Writes straight to fonts_, so Drop does not take it back. Later calls for the same family add
// one to the count and leave the substitute and the first field as they were.
void LayoutWarnings::FontSubstituted(const TQRPrintable& field, const std::string& asked,
                                     const std::string& used) {
  for (Substitute& font : fonts_)
    if (font.asked == asked) {
      ++font.fields;
      return;
    }
  fonts_.push_back(Substitute{asked, used, &field, 1});
}

void LayoutWarnings::Keep() {
  for (Finding& found : pending_) {
    // Tested before the refusal, because a layout finding carries kNoRefusal too and would
    // otherwise be tallied as a field mistake.
    if (found.layout) {
      KeepLayout(*found.layout, found.page);
      continue;
    }
    if (found.refusal == kNoRefusal) {
      // A repeated mistake only raises the count; page, value and detail stay those of the first
      // one kept.
      if (FieldFindings* field = FindField(found.field, found.mistake))
        ++field->count;
      else
        fields_.push_back(FieldFindings{found.field, found.mistake, 1, found.page,
                                        std::move(found.value), std::move(found.detail)});
      continue;
    }
    // The refusal is counted even when its text is not wanted, which saves building the string.
    if (!WarningWanted()) {
      CountWarning();
      continue;
    }
    AddWarning("Codigo de barras no dibujado en " + FieldForWarning(*found.field) + ", pagina " +
               std::to_string(found.page) + ": " + found.value);
  }
  // The strings above were moved out, so the entries are spent; a second Keep finds nothing to do.
  pending_.clear();
}

namespace {

// Gives only the start of the warning, to which EndRun adds the count, first page and first value.
// The detail is used for a character and for a barcode too small.
std::string FieldWarning(FieldMistake mistake, const std::string& field,
                         const std::string& detail) {
  switch (mistake) {
    case FieldMistake::kTextCut:
      return "Texto cortado en " + field;
    case FieldMistake::kCharacter:
      return "Caracter " + detail + " sin equivalente en la pagina de codigos " +
             std::to_string(CurrentCodePage()) + " en " + field + ", impreso como U+FFFD";
    case FieldMistake::kBarcodeTooSmall:
      return "Codigo de barras no dibujado en " + field + ": el campo no da un punto por modulo " +
             detail;
    case FieldMistake::kBarcodeDigits:
      return "Digitos del codigo de barras omitidos en " + field +
             ": no caben bajo sus barras sin tocarlas ni salir del campo";
  }
  return field;
}

}  // namespace

// Layout mistakes come first, then field mistakes, then fonts, each group in the order its entries
// were made. Keep has to run before them so that the last band's findings are in the tallies.
void LayoutWarnings::EndRun() {
  Keep();
  for (const LayoutMistakes& kept : mistakes_) {
    // Not passed to CountWarning either, as reading the definition already told it.
    if (kept.told) continue;
    if (!WarningWanted()) {
      CountWarning();
      continue;
    }
    std::string text = MistakeName(kept.finding.Mistake);
    // Makes the first letter a capital by ASCII distance, 'c' (99) becoming 'C' (67), so the name
    // has to begin with a lowercase ASCII letter.
    text.front() = static_cast<char>(text.front() - 'a' + 'A');
    AddWarning(text + ": " + FindingText(kept.finding, area_) + "; " + std::to_string(kept.count) +
               (kept.count == 1 ? " impresion" : " impresiones") + ", la primera en la pagina " +
               std::to_string(kept.firstPage));
  }
  mistakes_.clear();
  for (const FieldFindings& found : fields_) {
    if (!WarningWanted()) {
      CountWarning();
      continue;
    }
    AddWarning(FieldWarning(found.mistake, FieldForWarning(*found.field), found.detail) + ": " +
               std::to_string(found.count) + (found.count == 1 ? " valor" : " valores") +
               ", el primero en la pagina " + std::to_string(found.firstPage) + ": \"" +
               found.firstValue + "\"");
  }
  fields_.clear();
  for (const Substitute& font : fonts_) {
    if (!WarningWanted()) {
      CountWarning();
      continue;
    }
    std::string text = "Fuente " + font.asked + " no instalada, impresa en " + font.used + ": " +
                       FieldForWarning(*font.first);
    // The first field is named and the rest are counted: 2 fields add " y 1 campo mas", 3 add " y
    // 2 campos mas".
    if (font.fields > 1)
      text += " y " + std::to_string(font.fields - 1) +
              (font.fields == 2 ? " campo mas" : " campos mas");
    AddWarning(text);
  }
  fonts_.clear();
}

}  // namespace kolvex
