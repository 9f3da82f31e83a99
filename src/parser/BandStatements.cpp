/*
 * Turns one BANDA statement into a band of the report. LeaBanda reads the name and the optional
 * kind, creates the band, then takes attributes and fields until the next BANDA, which stays
 * current for the caller. The ReaderState is the cursor shared by the helpers, so the order of the
 * reads is the grammar. ENCABEZADO, PIE and MASTER are looked up among the bands already in the
 * report, so a reference to a later one stays unresolved.
 */
#include "parser/BandStatements.h"

#include <string>

#include "engine/Messages.h"
#include "engine/Random.h"
#include "model/RepDef.h"
#include "parser/ComponentNames.h"
#include "parser/FieldStatements.h"
#include "parser/KeywordTable.h"
#include "parser/ValueReaders.h"

namespace kolvex {
namespace {

constexpr Keyword<TQRBandType> kBandTypes[] = {
    {"TITULO", rbTitle},         {"ENCPAGINA", rbPageHeader}, {"DETALLE", rbDetail},
    {"PIEPAGINA", rbPageFooter}, {"RESUMEN", rbSummary},      {"ENCGRUPO", rbGroupHeader},
    {"PIEGRUPO", rbGroupFooter}, {"SUBDETALLE", rbSubDetail}, {"HIJA", rbChild},
};

constexpr std::string_view kBandAttributes[] = {
    "ALPIE", "FUENTE", "ALTO", "AVANCE", "ENCABEZADO", "PIE", "MASTER",
};

// The taken name's first 8 characters and a random number; not tested again.
std::string ReplacementName(const std::string& name) {
  return name.substr(0, 8) + std::to_string(LibraryRandom(9999));
}

TQRBand& CreateBand(TQRep& report, TQRBandType type) {
  if (type == rbSubDetail) {
    auto& sub = report.Create<TQRSubDetail>();
    // The handler keeps a reference to the report, so the report must outlive any call of it.
    sub.OnNeedData = [&report](TComponent& sender, bool& moreData) {
      report.SubDetNecDatos(sender, moreData);
    };
    // The report itself is the master until a MASTER attribute replaces it.
    sub.SetMaster(&report);
    return sub;
  }
  if (type == rbChild) return report.Create<TQRChildBand>();
  return report.Create<TQRBand>(type);
}

// The kind may be left out: an attribute, a field or the next band may
// follow the name. Any other word was meant as a kind and names none; the
// band is a title band, as without a kind, and the word is skipped.
void SalteTipoDesconocido(ReaderState& state, const std::string& name) {
  // These tokens stay current for LeaBanda's loop. A line comment leaves its opener as the token,
  // so it must not be taken for a misspelt kind.
  if (state.AtEnd() || state.AtCommentMark() || state.Is("CAMPO") || state.Is("BANDA") ||
      EsAtributoBanda(state.Token()))
    return;
  NoteUnknownWord(state, "BANDA " + name,
                  "TITULO (una banda que se imprime una vez, al principio)");
  state.SigToken();
}

}  // namespace

bool EsAtributoBanda(std::string_view token) {
  for (std::string_view keyword : kBandAttributes)
    if (token == keyword) return true;
  return false;
}

TQRBandType LeaTipoBanda(ReaderState& state) {
  return TomePalabraClave(state, kBandTypes, rbTitle);
}

TQRBand* LeaRefBanda(TQRep& report, ReaderState& state) {
  const NombreLeido name = LeaNombre(state);
  state.SigToken();
  const int32_t index = report.IndiceBanda(name.text);
  if (index < 0) {
    // The reader is already past the name, so the note uses the place saved with it.
    state.Note(ReadNote::UnresolvedBand, name.text, name.line, name.column);
    return nullptr;
  }
  return report.Bands()[index];
}

void LeaAvance(ReaderState& state, bool& column, bool& page) {
  LeaBanderas(state, "COLUMNA", column, "PAGINA", page);
}

void LeaBanda(TQRep& report, ReaderState& state) {
  NombreLeido name = LeaNombre(state);
  state.SigToken();
  // Tested before LeaTipoBanda, which consumes the kind and returns rbTitle both for TITULO and
  // for no kind. In "BANDA Cab ALTO 10" nothing matches, ALTO stays current and a title band gets
  // the height; in "BANDA Cab XYZ ALTO 10" XYZ is noted and skipped first.
  const bool kindNamed = BusquePalabraClave(kBandTypes, state.Token()) != nullptr;
  const TQRBandType type = LeaTipoBanda(state);
  if (!kindNamed) SalteTipoDesconocido(state, name.text);
  // Checked before the band exists, so that the lookup cannot find the band being read.
  if (NombreEnUso(report, name.text)) {
    state.Note(ReadNote::NameInUse, name.text, name.line, name.column);
    ShowMessage("ERROR: El nombre de la banda " + name.text + " esta en uso!");
    name.text = ReplacementName(name.text);
  }
  TQRBand& band = CreateBand(report, type);
  AsigneNombre(state, band, name);
  auto* sub = dynamic_cast<TQRSubDetail*>(&band);
  auto* child = dynamic_cast<TQRChildBand*>(&band);
  // Declared outside the loop so that flags add up: AVANCE COLUMNA followed by a second AVANCE
  // PAGINA leaves both on.
  bool newColumn = false, newPage = false;

  while (!state.AtEnd() && !state.Is("BANDA")) {
    if (state.Is("ALPIE")) {
      band.AlignToBottom = true;
      state.SigToken();
    } else if (state.Is("FUENTE")) {
      band.Font = LeaFuente(state);
    } else if (state.Is("ALTO")) {
      band.Height = report.ToMM(LeaNumero(state), true);
    } else if (state.Is("AVANCE")) {
      LeaAvance(state, newColumn, newPage);
      band.ForceNewColumn = newColumn;
      band.ForceNewPage = newPage;
    } else if (state.Is("ENCABEZADO")) {
      // The reference is read for every type of band, so its name is consumed even where it has no
      // effect.
      TQRBand* header = LeaRefBanda(report, state);
      if (sub) sub->SetHeaderBand(header);
    } else if (state.Is("PIE")) {
      TQRBand* footer = LeaRefBanda(report, state);
      if (sub) sub->SetFooterBand(footer);
    } else if (state.Is("MASTER")) {
      TQRBand* master = LeaRefBanda(report, state);
      if (sub) sub->SetMaster(master);
      if (child) child->SetParentBand(master);
    } else if (state.Is("CAMPO")) {
      LeaCampo(report, band, state);
    } else {
      // Consumes a token, so the loop moves on whatever the input holds.
      state.Skip();
    }
  }
}

}  // namespace kolvex
