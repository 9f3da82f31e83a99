/*
 * Stores detail values as packed records and plays them back into the bands' fields while the
 * report runs. AlmaceneItem sets fields outside detail bands at once and appends other values to a
 * pending record, which NuevoRegistro commits by writing its header and advancing Longitud. During
 * a run RepAntImp rewinds, RepNecDatos and SubDetNecDatos draw records in stored order through
 * ExtraeRegistro, and RepDespImp warns of those left over. The rewind drops a record still
 * pending, so it must be committed before the run.
 */
#include "model/RepDef.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "engine/KolvexError.h"
#include "engine/Messages.h"
#include "engine/Warnings.h"

namespace kolvex {
namespace {

// Both the unit in which the store grows and the size to which LimpieDatos shrinks it.
constexpr int32_t kGrowthStep = 8192;
constexpr int32_t kMaxStoredIndex = 255;
constexpr std::size_t kMaxValueLength = 65535;
constexpr std::size_t kMaxFormatText = 255;
constexpr int kMaxEntries = 255;

// The name must fill exactly the seven characters before the first '=', in either ASCII case:
// "formato=0.00" matches, "FORMATO =0.00" does not.
bool IsFormatEntry(const std::string& entry) {
  static constexpr char kName[] = "FORMATO";
  auto eq = entry.find('=');
  if (eq != sizeof(kName) - 1) return false;
  for (std::size_t i = 0; i < eq; ++i) {
    char c = entry[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != kName[i]) return false;
  }
  return true;
}

// Writes up to max bytes plus a closing zero, so `out` needs max + 1 bytes. Longer text is cut.
void CopyText(char* out, const std::string& text, std::size_t from, std::size_t max) {
  std::size_t n = text.size() > from ? std::min(text.size() - from, max) : 0;
  std::memcpy(out, text.data() + from, n);
  out[n] = '\0';
}

}  // namespace

TQRep::TQRep(const ReportDefaults& defaults, TComponent* owner) : TQuickRep(defaults, owner) {}

TQRep::~TQRep() = default;

bool TQRep::ItemExiste(int32_t band, int32_t item) const {
  if (band < 0 || band >= static_cast<int32_t>(Bands().size())) return false;
  return item >= 0 && item < static_cast<int32_t>(Bands()[band]->Controls().size());
}

TQRPrintable* TQRep::Item(int32_t band, int32_t item) const {
  return ItemExiste(band, item) ? Bands()[band]->Controls()[item] : nullptr;
}

// Not a pure test: for a band that is neither detail nor sub-detail it sets the field at once and
// returns false, leaving nothing to store. Both indexes must already have passed ItemExiste.
bool TQRep::EsDetalle(int32_t band, int32_t item, std::string_view value) {
  TQRBandType type = Bands()[band]->BandType();
  if (type == rbDetail || type == rbSubDetail) return true;
  FijarValor(*Item(band, item), value);
  return false;
}

// Searches after `from`, so -1 starts at band 0; lower values are clamped to keep the index from
// going negative. Sub-detail bands are passed over.
int32_t TQRep::SigBandaDetalle(int32_t from) const {
  const auto& bands = Bands();
  for (int32_t i = from < -1 ? 0 : from + 1; i < static_cast<int32_t>(bands.size()); ++i)
    if (bands[i]->BandType() == rbDetail) return i;
  return -1;
}

int32_t TQRep::IndiceBanda(const std::string& name) const {
  const auto& bands = Bands();
  for (std::size_t i = 0; i < bands.size(); ++i)
    if (bands[i]->Name() == name) return static_cast<int32_t>(i);
  return -1;
}

int32_t TQRep::NumeroItems(int32_t band) const {
  if (band < 0 || band >= static_cast<int32_t>(Bands().size())) return -1;
  return static_cast<int32_t>(Bands()[band]->Controls().size());
}

int32_t TQRep::IndiceItem(int32_t band, const char* name) const {
  if (band < 0 || !name || band >= static_cast<int32_t>(Bands().size())) return -1;
  const auto& controls = Bands()[band]->Controls();
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i]->Name() == name) return static_cast<int32_t>(i);
  return -1;
}

// Each buffer given must hold 256 bytes. `format` is left untouched when the field is not text or
// has no FORMATO entry, so the caller should set it beforehand.
int32_t TQRep::InfoItem(int32_t band, int32_t item, char* name, char* format) const {
  TQRPrintable* field = Item(band, item);
  if (!field) return -1;
  if (name) CopyText(name, field->Name(), 0, kMaxFormatText);
  if (field->IsText() && format) {
    for (const auto& entry : static_cast<TQRCustomLabel*>(field)->Atributos) {
      if (IsFormatEntry(entry)) {
        CopyText(format, entry, sizeof("FORMATO=") - 1, kMaxFormatText);
        break;
      }
    }
  }
  return 0;
}

void TQRep::FijarValor(TQRPrintable& field, std::string_view value) {
  const std::size_t length = value.size();
  switch (field.Kind()) {
    case ControlKind::Label: {
      auto& label = static_cast<TQRLabel&>(field);
      // An empty value becomes a single space, so the caption is never left empty here; SysData
      // and Expr below do the same.
      if (length == 0)
        label.Caption.assign(1, ' ');
      else
        label.Caption.assign(value);
      break;
    }
    case ControlKind::SysData: {
      auto& sys = static_cast<TQRSysData&>(field);
      if (length == 0)
        sys.Text.assign(1, ' ');
      else
        sys.Text.assign(value);
      break;
    }
    case ControlKind::Expr: {
      auto& expr = static_cast<TQRExpr&>(field);
      // Only the first 255 bytes of the value go into the expression; the stored record keeps them
      // all.
      QuoteLiteralInto(expr.Expression, length == 0 ? std::string_view(" ") : value.substr(0, 255));
      break;
    }
    case ControlKind::BarCode: {
      auto& bar = static_cast<TBarCode&>(field);
      if (length == 0) {
        bar.Text.clear();
        break;
      }
      // Among these three types the length picks the one that fits: an EAN13 field given 8
      // characters becomes EAN8, and 13 characters later turn it back. The new type stays on the
      // field for later values. Other types and other lengths keep the type as it is.
      const TBarType t = bar.BarType;
      if ((length == 7 || length == 8) && (t == btEAN13 || t == btUPCA))
        bar.BarType = btEAN8;
      else if ((length == 11 || length == 12) && (t == btEAN13 || t == btEAN8))
        bar.BarType = btUPCA;
      else if (length == 13 && (t == btEAN8 || t == btUPCA))
        bar.BarType = btEAN13;
      bar.Text.assign(value);
      break;
    }
    case ControlKind::Image: {
      auto& image = static_cast<TQRImage&>(field);
      if (length == 0)
        image.ClearPicture();
      else
        image.LoadPicture(std::string(value));
      break;
    }
    case ControlKind::Shape:
      break;
  }
}

// Clears the pending record's state along with the read position. Committed records stay, because
// Longitud is not touched, but uncommitted entries are lost.
void TQRep::RevobineDatos() {
  Posicion = 0;
  BandaRegistro = 0;
  UltimoItem = 0;
  ItemsRegistro = 0;
  LongRegistro = 0;
}

void TQRep::InicieDatos() {
  RevobineDatos();
  // A report starts with no block; one that has blocks loses none of them.
  Datos.Free();
  Capacidad = 0;
  Longitud = 0;
}

void TQRep::LibereDatos() {
  Datos.Free();
  InicieDatos();
}

void TQRep::LimpieDatos() {
  RevobineDatos();
  if (!Datos.Empty() && Capacidad > kGrowthStep) {
    Datos.ShrinkTo(kGrowthStep);
    Capacidad = kGrowthStep;
  }
  Longitud = 0;
}

// LongRegistro counts entries only, hence the 2 added for the header. The header is written last
// because the item count is known only now. With nothing pending, no empty record is committed.
void TQRep::NuevoRegistro() {
  if (LongRegistro > 0) {
    uint8_t* header = Datos.End(Longitud);
    header[0] = BandaRegistro;
    header[1] = ItemsRegistro;
    Longitud += LongRegistro + 2;
    LongRegistro = 0;
  }
  ItemsRegistro = 0;
}

void TQRep::ExpandaDatos(int32_t n) {
  Datos.Grow(n, Longitud, LongRegistro);  // throws, and changes nothing, when memory runs out
  Capacidad += n;
}

void TQRep::AlmaceneItem(int32_t band, int32_t item, const char* value) {
  if (!ItemExiste(band, item)) {
    ShowMessage("ERROR: Item no existe (" + std::to_string(band) + " , " + std::to_string(item) +
                ")");
    return;
  }
  const std::size_t length = value ? std::strlen(value) : 0;
  auto where = [&] { return " (" + std::to_string(band) + " , " + std::to_string(item) + ")"; };
  // One limit for every field, whether the value is stored or taken at once.
  if (length > kMaxValueLength) {
    ShowMessage("ERROR: Valor demasiado largo" + where() + ": " + std::to_string(length) +
                " bytes, maximo 65535");
    return;
  }
  // For fields outside detail bands the work ends here, so the one-byte index limit below does not
  // apply to them.
  if (!EsDetalle(band, item, std::string_view(value ? value : "", length))) return;

  // The byte format holds indexes in one byte and lengths in two: refuse what
  // it cannot hold rather than store a record that would read back wrong.
  if (band > kMaxStoredIndex || item > kMaxStoredIndex) {
    ShowMessage("ERROR: Indice demasiado alto para guardar datos" + where());
    return;
  }

  // Items must rise within a record, because ExtraeRegistro matches them in one pass over the
  // controls. Items 0 and 3 share a record; a following 1, or a second 3, starts the next one.
  if (LongRegistro > 0 && (BandaRegistro != band || item <= UltimoItem)) NuevoRegistro();
  if (LongRegistro == 0) ItemsRegistro = 0;
  // The count is one byte and would wrap to 0. Items 0 to 254 fill a record, so item 255 is
  // refused.
  if (ItemsRegistro == kMaxEntries) {
    ShowMessage("ERROR: Registro con mas de 255 items" + where());
    return;
  }

  // The pending record's header and entries, this entry's header, its bytes
  // and the zero behind them, all in the last block.
  const int64_t entryBytes = int64_t{LongRegistro} + static_cast<int64_t>(length) + 6;
  const int64_t room = Datos.FreeBehind(Longitud);
  if (entryBytes > room) {
    // In steps, but at least a quarter of the store once it is large: the
    // blocks stay few, and a small block grown in place is not copied at
    // every step. A new block holds the pending record and the entry whole.
    constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
    const int64_t least = Datos.GrowsInPlace(Longitud) ? entryBytes - room : entryBytes;
    // With Capacidad at 4 MiB a quarter is 1 MiB, which makes 128 steps.
    const int64_t wanted = std::max(least, int64_t{Capacidad} / 4);
    int64_t steps = (wanted + kGrowthStep - 1) / kGrowthStep;
    // Near the int32_t limit the quarter is given up for the least that holds the entry; if that
    // does not fit either, nothing is grown.
    if (Capacidad + steps * kGrowthStep > kLimit) steps = (least + kGrowthStep - 1) / kGrowthStep;
    if (Capacidad + steps * kGrowthStep > kLimit) throw std::bad_alloc();
    ExpandaDatos(static_cast<int32_t>(steps * kGrowthStep));
  }

  uint8_t* entry = Datos.End(Longitud) + 2 + LongRegistro;
  entry[0] = static_cast<uint8_t>(item);
  // High byte first: a length of 300 is stored as 1 and 44.
  entry[1] = static_cast<uint8_t>(length >> 8);
  entry[2] = static_cast<uint8_t>(length & 0xFF);
  if (length > 0) {
    std::memcpy(entry + 3, value, length);
    entry[3 + length] = 0;
  }
  // The closing zero is not counted, so the next entry overwrites it.
  LongRegistro += static_cast<int32_t>(3 + length);
  ++ItemsRegistro;
  BandaRegistro = static_cast<uint8_t>(band);
  UltimoItem = static_cast<uint8_t>(item);
}

// Loads the next record into the band's fields if it belongs to `index`. Otherwise it leaves the
// position alone, so the record waits for its own band, and the caller sees the mismatch in
// BandaRegistro.
void TQRep::ExtraeRegistro(TQRBand& band, int32_t index) {
  if (Posicion >= Longitud) {
    // One past Longitud marks the end. Reading the last record leaves Posicion equal to Longitud,
    // which the callers must still accept as data.
    Posicion = Longitud + 1;
    return;
  }
  // A record lies whole in one block, which ends at `end`.
  const int32_t start = Posicion;
  int32_t end = 0;
  const uint8_t* record = Datos.At(start, Longitud, end);
  BandaRegistro = record[0];
  // A band above 255 owns no records: comparing the whole index keeps it from
  // taking the records of the band its low byte names.
  if (BandaRegistro != index) return;
  ItemsRegistro = record[1];
  Posicion += 2;
  int taken = 0;
  const auto& controls = band.Controls();
  for (std::size_t i = 0; i < controls.size(); ++i) {
    TQRPrintable& field = *controls[i];
    const uint8_t* at = record + (Posicion - start);
    // The entry is used only when its item number equals this control's index; the test against
    // `end` keeps the three header bytes inside the block.
    if (taken < ItemsRegistro && Posicion + 3 <= end && static_cast<std::size_t>(at[0]) == i) {
      UltimoItem = at[0];
      const int32_t length = (at[1] << 8) | at[2];
      Posicion += 3;
      const int32_t available = end - Posicion;
      const int32_t used = length <= available ? length : available;
      // Values are handed over whole, also beyond 2000 characters.
      FijarValor(field, std::string_view(reinterpret_cast<const char*>(at + 3), used));
      Posicion += used;
      ++taken;
    } else if (field.Kind() == ControlKind::Label || field.Kind() == ControlKind::BarCode ||
               field.Kind() == ControlKind::Image) {
      // A field without an entry is blanked so that the previous record's value does not print
      // again. SysData, Expr and Shape fields keep what they had.
      FijarValor(field, std::string_view());
    }
  }
}

void TQRep::RepAntImp(TQuickRep&, bool&) {
  RevobineDatos();
  DetalleActual = SigBandaDetalle(-1);
}

// Fills the first detail band and reports whether a record was found for it. Without a detail band
// it only peeks at the next record's band, and DetalleActual, set to -1 by RepAntImp, matches no
// stored byte.
void TQRep::RepNecDatos(TComponent&, bool& moreData) {
  const int32_t detail = SigBandaDetalle(-1);
  if (detail >= 0) {
    ExtraeRegistro(*Bands()[detail], DetalleActual);
  } else if (Posicion >= Longitud) {
    Posicion = Longitud + 1;
  } else {
    BandaRegistro = *Datos.At(Posicion);
  }
  moreData = BandaRegistro == DetalleActual && Posicion <= Longitud;
  if (!moreData) DetalleActual = SigBandaDetalle(DetalleActual);
}

// Uses the same read position as RepNecDatos, so a sub-detail gets only the records that come next
// in the store; the first one of another band ends it.
void TQRep::SubDetNecDatos(TComponent& sender, bool& moreData) {
  auto& band = static_cast<TQRBand&>(sender);
  const int32_t b = BandIndex(&band);
  ExtraeRegistro(band, b);
  moreData = BandaRegistro == b && Posicion <= Longitud;
}

void TQRep::CuenteRegistrosPendientes(std::array<std::size_t, 256>& counts) const {
  counts.fill(0);
  int64_t at = Posicion;
  while (at + 2 <= Longitud) {
    int32_t end = 0;
    const uint8_t* record = Datos.At(static_cast<int32_t>(at), Longitud, end);
    const int items = record[1];
    int64_t length = 2;
    // `length` is also the offset of the next entry: values of 5 and 0 bytes give 2 + 8 + 3 = 13.
    // It starts at 2, so the outer loop advances even for a record without entries.
    for (int i = 0; i < items && at + length + 3 <= end; ++i)
      length += 3 + ((record[length + 1] << 8) | record[length + 2]);
    ++counts[record[0]];
    at += length;
  }
}

void TQRep::RepDespImp(TQuickRep&) {
  std::array<std::size_t, 256> counts;
  CuenteRegistrosPendientes(counts);
  std::string text;
  std::size_t total = 0;
  for (std::size_t band = 0; band < counts.size(); ++band) {
    if (counts[band] == 0) continue;
    total += counts[band];
    const std::string& name = band < Bands().size() ? Bands()[band]->Name() : std::string();
    text += (text.empty() ? "" : ", ") + std::to_string(counts[band]) + " de la banda " +
            (name.empty() ? std::to_string(band) : name);
  }
  if (total == 0) return;
  AddWarning(std::to_string(total) +
             (total == 1 ? " registro no se imprimio: " : " registros no se imprimieron: ") + text +
             " (los de un sub-detalle van despues de su registro maestro; solo se "
             "imprime la primera banda de detalle)");
}

// The handlers capture `this`, so they are valid only while this object lives. SubDetNecDatos is
// not installed here.
void TQRep::InstaleEventos() {
  BeforePrint = [this](TQuickRep& sender, bool& printReport) { RepAntImp(sender, printReport); };
  OnNeedData = [this](TComponent& sender, bool& moreData) { RepNecDatos(sender, moreData); };
  AfterPrint = [this](TQuickRep& sender) { RepDespImp(sender); };
}

}  // namespace kolvex
