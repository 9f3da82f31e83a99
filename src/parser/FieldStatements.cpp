/*
 * Reads a field statement: name, optional kind, then attributes in any order until the next field,
 * band or end of input. Text, system data and expression fields are built here; shapes, barcodes
 * and images go to the graphic reader, which shares the position attributes, the end test and the
 * skipping of foreign tokens. The attribute readers here start on their keyword and leave the
 * first token they did not use current, which moves the loop forward.
 */
#include "parser/FieldStatements.h"

#include <array>

#include "engine/Messages.h"
#include "parser/BandStatements.h"
#include "parser/GraphicFields.h"
#include "parser/KeywordTable.h"
#include "parser/ValueReaders.h"

namespace kolvex {
namespace {

constexpr Keyword<ControlKind> kFieldKinds[] = {
    {"SISTEMA", ControlKind::SysData}, {"CONSTANTE", ControlKind::Expr},
    {"FIGURA", ControlKind::Shape},    {"BARRAS", ControlKind::BarCode},
    {"IMAGEN", ControlKind::Image},
};

constexpr Keyword<TAlignment> kAlignments[] = {
    {"IZQUIERDA", taLeftJustify},
    {"DERECHA", taRightJustify},
    {"CENTRO", taCenter},
};

constexpr Keyword<TQRSysDataType> kSystemData[] = {
    {"HORA", qrsTime},         {"FECHA", qrsDate},         {"FECHAHORA", qrsDateTime},
    {"NUMPAG", qrsPageNumber}, {"TITREP", qrsReportTitle}, {"TOTDET", qrsDetailCount},
    {"NUMDET", qrsDetailNo},   {"TOTPAG", qrsPageCount},
};

TQRCustomLabel& CreateTextField(TQRep& report, TQRBand& band, const NombreLeido& name,
                                ControlKind kind, ReaderState& state) {
  switch (kind) {
    case ControlKind::SysData:
      return CreeCampo<TQRSysData>(report, band, name, state);
    case ControlKind::Expr:
      return CreeCampo<TQRExpr>(report, band, name, state);
    default:
      return CreeCampo<TQRLabel>(report, band, name, state);
  }
}

void LeaValor(TQRCustomLabel& field, ReaderState& state) {
  // The casts rely on Kind() naming the class that CreateTextField built.
  switch (field.Kind()) {
    case ControlKind::SysData:
      LeaDatoSistema(state, static_cast<TQRSysData&>(field));
      break;
    case ControlKind::Expr:
      static_cast<TQRExpr&>(field).Expression = LeaConstante(state);
      break;
    default:
      static_cast<TQRLabel&>(field).Caption = LeaTexto(state);
      break;
  }
}

}  // namespace

ControlKind LeaTipoCampo(ReaderState& state) {
  // Label has no keyword: a field without a kind word becomes one, and the token stays current as
  // its first attribute.
  return TomePalabraClave(state, kFieldKinds, ControlKind::Label);
}

void LeaCampo(TQRep& report, TQRBand& band, ReaderState& state) {
  const NombreLeido name = LeaNombre(state);
  state.SigToken();
  const ControlKind kind = LeaTipoCampo(state);
  if (NombreEnUso(report, name.text)) {
    state.Note(ReadNote::NameInUse, name.text, name.line, name.column);
    ShowMessage("ERROR: El nombre del campo " + name.text + " esta en uso!");
    return;
  }
  if (kind == ControlKind::Label || kind == ControlKind::SysData || kind == ControlKind::Expr)
    LeaCampoTexto(report, band, name, kind, state);
  else
    LeaCampoGrafico(report, band, name, kind, state);
}

bool FinCampo(const ReaderState& state) {
  return state.AtEnd() || state.Is("CAMPO") || state.Is("BANDA");
}

bool LeaAtributoPosicion(TQRep& report, TQRPrintable& field, ReaderState& state) {
  if (state.Is("ALTO")) {
    field.Size.Height = report.ToMM(LeaNumero(state), true);
  } else if (state.Is("ANCHO")) {
    field.Size.Width = report.ToMM(LeaNumero(state), false);
  } else if (state.Is("MARGEN")) {
    std::array<double, 4> slots{};
    const int filled = LeaMargenes(state, slots);
    // Only the first two slots are used, left and then top. When just one is filled, Left is set
    // and Top keeps its value.
    if (filled >= 1) field.Size.Left = report.ToMM(slots[0], false);
    if (filled >= 2) field.Size.Top = report.ToMM(slots[1], true);
  } else {
    return false;
  }
  return true;
}

void SalteAtributoCampo(ReaderState& state) {
  // One token goes at a time. For AVANCE PAGINA after a field, AVANCE is noted as FieldAttribute
  // and PAGINA, which is not in the band list, as SkippedToken.
  state.Skip(EsAtributoBanda(state.Token()) ? ReadNote::FieldAttribute : ReadNote::SkippedToken);
}

void LeaCampoTexto(TQRep& report, TQRBand& band, const NombreLeido& name, ControlKind kind,
                   ReaderState& state) {
  TQRCustomLabel& field = CreateTextField(report, band, name, kind, state);
  field.AutoSize = false;
  field.AutoStretch = false;
  field.WordWrap = true;
  bool horizontal = false, vertical = false;

  while (!FinCampo(state)) {
    if (LeaAtributoPosicion(report, field, state)) continue;
    if (state.Is("FUENTE")) {
      field.Font = LeaFuente(state);
    } else if (state.Is("JUSTIFICACION")) {
      field.Alignment = LeaJustificacion(state);
    } else if (state.Is("EXPANDE")) {
      LeaExpande(state, horizontal, vertical);
      field.AutoSize = horizontal;
      field.AutoStretch = vertical;
    } else if (state.Is("PARTIR")) {
      field.WordWrap = LeaPartir(state);
    } else if (state.Is("TIPO")) {
      field.Atributos.push_back("TIPO=" + LeaTexto(state));
    } else if (state.Is("FORMATO")) {
      field.Atributos.push_back("FORMATO=" + LeaTexto(state));
    } else if (state.Is("VALOR")) {
      LeaValor(field, state);
    } else {
      SalteAtributoCampo(state);
    }
  }
}

TAlignment LeaJustificacion(ReaderState& state) {
  state.SigToken();
  // An unknown word stays current, so in JUSTIFICACION ALTO 5 the field is left-justified and ALTO
  // is still read as its height.
  return TomePalabraClave(state, kAlignments, taLeftJustify);
}

void LeaExpande(ReaderState& state, bool& horizontal, bool& vertical) {
  LeaBanderas(state, "HORIZONTAL", horizontal, "VERTICAL", vertical);
}

bool LeaPartir(ReaderState& state) {
  state.SigToken();
  // The word after PARTIR is optional and consumed only when it matches; another token is left for
  // the attribute loop.
  if (state.Is("PALABRA") || state.Is("PALABRAS")) state.SigToken();
  return false;
}

void LeaDatoSistema(ReaderState& state, TQRSysData& field) {
  state.SigToken();
  // A word outside the table becomes the field's text and leaves Data as it was. The note comes
  // before the token is consumed, since it takes the current token's place.
  if (const TQRSysDataType* data = BusquePalabraClave(kSystemData, state.Token())) {
    field.Data = *data;
    if (*data == qrsPageCount) state.Note(ReadNote::Extension, "TOTPAG: numero de paginas");
  } else
    field.Text = state.Token();
  state.SigToken();
}

std::string LeaConstante(ReaderState& state) {
  // The text is cut before it is quoted, so a constant of 300 characters keeps its first 253
  // inside a complete literal. The view points into the reader's token, so the literal has to be
  // built before the next SigToken overwrites it.
  std::string expression = QuoteLiteral(std::string_view(state.SigToken()).substr(0, 253));
  state.SigToken();
  return expression;
}

}  // namespace kolvex
